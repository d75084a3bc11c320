// Chooses what the score plays from what the game shows, every frame: the
// game's classes know nothing of the music.
//
//   title scene                          title
//   main scene, the car standing         car_idle (floor selection, after a
//                                        result, after the lobby)
//   the car travelling                   car_ride (its trip sound plays)
//   Playing in the lobby                 lobby
//   Playing on a floor                   battle
//   Result                               clear, once, then car_idle
//   GameOver                             game_over, once, then silence
//
// In battle it sets the score's two controls: "intensity", from the enemies
// near the player (one within c_NearMetres counts whole, one at c_FarMetres
// or beyond not at all; c_FullIntensityEnemies of them make it 1), and
// "health", the player's remaining hit-point rate. The score's layers follow
// them (the drums rise as enemies close in, and thin out as hit points fall).
//
// Enemies are followed from the floor script's spawn signal while they are
// active; nothing is looked up in the scene per frame, and nothing allocates
// once the list has its room.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/core/component.h"

namespace platform {
class AudioSource;
class MusicPlayer;
class SceneObject;
}  // namespace platform

class EnemyController;
class LevelManager;
class MainGameManager;
class PlayerController;

class MusicDirector : public platform::Component {
public:
    static constexpr std::string_view c_TitleCue = "title";
    static constexpr std::string_view c_CarIdleCue = "car_idle";
    static constexpr std::string_view c_CarRideCue = "car_ride";
    static constexpr std::string_view c_LobbyCue = "lobby";
    static constexpr std::string_view c_BattleCue = "battle";
    static constexpr std::string_view c_ClearCue = "clear";
    static constexpr std::string_view c_GameOverCue = "game_over";
    static constexpr std::string_view c_IntensityControl = "intensity";
    static constexpr std::string_view c_HealthControl = "health";

    static constexpr float c_NearMetres = 3.0f;
    static constexpr float c_FarMetres = 12.0f;
    static constexpr float c_FullIntensityEnemies = 4.0f;
    static constexpr float c_RideHoldSeconds = 0.5f;

    // The cues and controls the score must have.
    static constexpr std::array<std::string_view, 7> c_Cues = {
        c_TitleCue, c_CarIdleCue, c_CarRideCue, c_LobbyCue, c_BattleCue, c_ClearCue, c_GameOverCue};
    static constexpr std::array<std::string_view, 2> c_Controls = {c_IntensityControl, c_HealthControl};

    struct References {
        platform::MusicPlayer* music = nullptr;
        MainGameManager* driver = nullptr;
        PlayerController* player = nullptr;
        LevelManager* levels = nullptr;
        // The elevator's own source, which plays the trip's sounds.
        platform::AudioSource* elevatorSound = nullptr;
    };

    // The title scene: the title cue and nothing else.
    void SetTitle(platform::MusicPlayer* music);
    void SetReferences(const References& references) { m_References = references; }

    // What the director asks for now; for tests.
    std::string_view Wanted() const { return m_Wanted; }
    float Intensity() const { return m_Intensity; }

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void OnEnemySpawned(platform::SceneObject& enemy, int kind);
    std::string_view Choose();
    float MeasureIntensity();

    References m_References;
    bool m_Title = false;
    bool m_Subscribed = false;
    std::string_view m_Wanted;
    float m_Intensity = 0.0f;
    // The clear's stinger has played out; the car's idle follows.
    bool m_ClearPlayed = false;
    float m_RideHold = 0.0f;
    std::vector<EnemyController*> m_Enemies;
};

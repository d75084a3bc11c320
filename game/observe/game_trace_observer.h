// Writes the game's trace events by watching the game from outside: the
// game's classes raise signals and expose state, and this observer turns them
// into trace lines.
//
//   sfx       {index}                    AudioManager::SEStarted
//   sound     {path, clip}               AudioSource::Started
//   music     {cue}                      MusicPlayer::CueStarted (a cue starts on its beat)
//   snapshot  {state, fade}              AudioManager::SnapshotChanged
//   spawn     {path, kind, pos}          LevelManager::EnemySpawned (kind: pool position)
//   hit       {path, part, damage, life} EnemyController::Damaged
//   death     {path}                     EnemyController::Dying
//   despawn   {path}                     EnemyController::Returned
//   player    {hp}                       PlayerController::Damaged
//   shot      {weapon, remain}           WeaponController::ShotFired
//   reload    {weapon, remain}           WeaponController::ReloadStarted
//   state     {state}                    MainGameManager::StateChanged, every change
//                                        ("None" when a run begins)
//   equip     {main, sub}                MainGameManager::Equipped
//   drop      {parts}                    MainGameManager::PartsDropped
//   door      {index, open}              ElevatorController::DoorCommanded
//   screenshot {path, width, height}     HmdScreenshotCapture::Saved (the file's full path)
//
// It follows the active scene: when a scene becomes active it subscribes to
// the scene's floor script, player and the static signals, and it lets go of
// everything before the scene is unloaded, so an observer whose engine has
// gone holds nothing. An enemy is followed from its spawn to its return to
// the pool.
//
// The body part of a hit is the part under the gaze ray when the enemy takes
// the damage: shots go to the body-part collider the gaze rests on, and the
// damage is dealt inside the shot, before the ray moves again. A hit with no
// part of that enemy under the ray (damage from elsewhere) reports "None".
// The weapon ID of a shot is read from the weapon object's name, "WeaponNN"
// as the scene's weapon objects are named (the number is the ID); 0 for an
// object named otherwise.
//
// Nothing here allocates once its buffers have grown: paths are built in a
// reused string.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/audio/audio_manager.h"
#include "game/floors/body_collider_controller.h"
#include "game/flow/main_game_manager.h"
#include "game/lobby/elevator_controller.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"

namespace platform {
class AudioSource;
class MusicPlayer;
class GazeRaycaster;
}  // namespace platform

class EnemyController;
class LevelManager;
class PlayerController;
class WeaponController;

class GameTraceObserver : public platform::FrameSystem {
public:
    GameTraceObserver() = default;
    ~GameTraceObserver() override;
    GameTraceObserver(const GameTraceObserver&) = delete;
    GameTraceObserver& operator=(const GameTraceObserver&) = delete;

    // Makes an observer for `engine` and adds it; the observer lives for the
    // rest of the process (engines do not own their systems), idle once its
    // engine is gone.
    static GameTraceObserver& Attach(platform::Engine& engine);

    platform::FramePhase Phase() const override { return platform::FramePhase::Observer; }
    void RunFrame(platform::Scene&) override;
    void OnSceneActivated(platform::Scene& scene) override;
    void OnSceneUnloading(platform::Scene& scene) override;

    static std::string_view BodyPartName(BodyColliderController::BodyParts part);
    // Declares the events above with their fields, for scripts that wait for them.
    static void DeclareEvents();

private:
    void Subscribe(platform::Scene& scene);
    void Unsubscribe();

    void OnSEStarted(AudioManager& manager, int index);
    void OnSnapshotChanged(AudioManager& manager, AudioManager::SnapshotState state, float fade);
    void OnSoundStarted(platform::AudioSource& source);
    void OnCueStarted(platform::MusicPlayer& player, std::string_view cue);
    void OnEnemySpawned(platform::SceneObject& enemy, int kind);
    void OnEnemyDamaged(EnemyController& enemy, float damage, float life);
    void OnEnemyDying(EnemyController& enemy);
    void OnEnemyReturned(EnemyController& enemy);
    void OnPlayerDamaged(PlayerController& player, float damage);
    void OnShotFired(WeaponController& weapon);
    void OnReloadStarted(WeaponController& weapon);
    void OnEquipped(int mainWeaponID, int subWeaponID);
    void OnPartsDropped(const std::vector<const WeaponParts*>& parts);
    void OnDoorCommanded(ElevatorController& elevator, ElevatorController::DoorType door, bool open);
    void OnStateChanged(MainGameManager::GameState state);
    void OnScreenshotSaved(const std::string& path, int width, int height);

    void Follow(EnemyController& enemy);
    void Unfollow(EnemyController& enemy);
    BodyColliderController::BodyParts PartUnderGaze(const EnemyController& enemy) const;
    static int WeaponID(const WeaponController& weapon);
    const std::string& PathOf(const platform::SceneObject& object);

    bool m_Subscribed = false;
    platform::Ref<LevelManager> m_LevelManager;
    platform::Ref<PlayerController> m_Player;
    platform::Ref<platform::GazeRaycaster> m_Gaze;
    platform::Ref<MainGameManager> m_Driver;
    std::vector<int> m_DropRows;
    std::string m_Path;
    std::vector<const platform::SceneObject*> m_PathObjects;
};

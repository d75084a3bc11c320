// The built-in player behind --autoplay.
//
// It plays through the same input path as a person: it turns the gaze (the
// scripted aim of platform/app's GazeLook) and presses, holds and swipes the
// touchpad through the input queue. It reads what is on show to decide, as a
// player looks at the screen, and never calls into the game to act.
//
// What it does: finishes every tutorial with Next and Finish; in the elevator
// chooses the highest unlocked floor, or every few clears the lobby; in a
// battle aims at the nearest enemy's head and holds fire, swiping to reload
// when the magazine is empty; on the result panel presses Next; in the lobby
// creates or upgrades every weapon it can, equips its two best weapons as main
// and sub, and goes on to the highest floor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/ref.h"

#include "platform/core/engine.h"

namespace platform {
class InputQueue;
}

class MainGameManager;
struct WeaponParts;

class AutoPlayer : public platform::FrameSystem {
public:
    // Visit the lobby after this many clears since the last visit.
    static constexpr int c_ClearsPerLobbyVisit = 3;

    explicit AutoPlayer(platform::InputQueue& input) : m_Input(input) {}

    platform::FramePhase Phase() const override { return platform::FramePhase::Input; }
    void RunFrame(platform::Scene& scene) override;
    void OnSceneActivated(platform::Scene& scene) override;
    void OnSceneUnloading(platform::Scene& scene) override;

    // Registers the player as the runner's --autoplay starter.
    static void Register();

private:
    // One line per run on standard error: the floor, the outcome, the parts
    // dropped and the run's length in game time.
    void ReportRun();
    void OnPartsDropped(const std::vector<const WeaponParts*>& parts);

    enum class PressStep { Idle, Aiming, Down, Cooldown };

    // Aims at the object matching `pattern` and taps once the gaze rests on
    // it. True once the tap has been made (and the cooldown is over).
    bool Press(platform::Scene& scene, const std::string& pattern);
    void ReleaseFire();
    void Battle(platform::Scene& scene, MainGameManager& driver);
    void Lobby(platform::Scene& scene, MainGameManager& driver);
    bool Tutorial(platform::Scene& scene);
    void ChooseFloor(platform::Scene& scene, MainGameManager& driver);

    platform::InputQueue& m_Input;
    PressStep m_PressStep = PressStep::Idle;
    std::string m_PressTarget;
    int m_PressFrames = 0;
    bool m_FireHeld = false;
    int m_ReloadCooldown = 0;

    // Runs: the last state seen, clears counted towards the next lobby visit.
    int m_LastState = -1;
    int m_ClearsSinceLobby = 0;

    // Lobby visit plan.
    enum class LobbyStep { Inspect, Upgrade, EquipMain, EquipSub, Close, Leave };
    LobbyStep m_LobbyStep = LobbyStep::Inspect;
    int m_LobbyWeapon = 1;
    int m_BestWeapon = 1;
    int m_SecondWeapon = 2;
    int m_LobbyFrames = 0;

    // The run being reported.
    int m_RunNumber = 0;
    double m_RunStart = 0;
    int m_RunFloor = 0;
    std::string m_RunOutcome;
    std::string m_RunParts;
    platform::Ref<MainGameManager> m_Driver;
    bool m_EquipShown = false;
};

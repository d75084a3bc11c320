// The real main scene in a headless engine with every frame system in the
// runner's order, the trace recorded in memory, a scratch copy of the game's
// data (so a test can replace a floor script or a master file) and an
// in-memory store. Tests aim with the gaze and press the touchpad as a player
// does, and read what happened from the driver's getters and the trace.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/flow/main_game_manager.h"
#include "platform/animation/animation_system.h"
#include "platform/app/engine_trace.h"
#include "platform/app/trace_record.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/device/input_queue.h"
#include "platform/device/tracking_space.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/physics/physics_system.h"

class ElevatorSwitchController;
class PlayerController;

class FlowTest : public ::testing::Test {
protected:
    using State = MainGameManager::GameState;
    static constexpr double c_Dt = 1.0 / 60.0;

    void SetUp() override;
    void TearDown() override;

    // Stored values the run starts with; the three tutorials count as shown
    // unless a test says otherwise.
    void Store(std::string_view key, int value);
    int Stored(std::string_view key, int defaultValue = -1) const;
    // Replaces a text resource of the scratch data, "Level/level_01".
    void WriteResource(std::string_view path, std::string_view text);
    // A floor script with these actions (JSON objects, comma-separated).
    void WriteFloor(int level, std::string_view actions);

    void Start();
    MainGameManager& Driver() const;
    PlayerController& Player() const;
    platform::Scene& ActiveScene() const { return *engine.ActiveScene(); }
    ElevatorSwitchController& Button(int level) const;
    // The first object of the active scene whose path matches `pattern`, active or not.
    platform::SceneObject* FindObject(std::string_view pattern) const;
    static bool IsTinted(const ElevatorSwitchController& button);

    void Step(int frames = 1);
    void StepSeconds(double seconds);
    // Steps until `done` holds after a frame; false after `seconds` of game time.
    bool RunUntil(const std::function<bool()>& done, double seconds = 30.0);
    bool RunUntilState(State state, double seconds = 30.0);

    void Look(std::string_view pattern);
    void LookAtNothing();
    void Tap();
    // Looks at the object at `pattern`, lets the gaze find it and taps.
    void Press(std::string_view pattern);
    // From the start of a run: chooses the lobby and steps into its visit.
    bool EnterLobby();
    void PushSwipe(platform::InputQueue::Swipe direction);

    // Trace events recorded since the start (or the last Forget), by name.
    std::vector<platform::TraceRecord> Events(std::string_view ev) const;
    // Every recorded event name with its fields, "door index=0 open=false".
    std::vector<std::string> Lines(const std::vector<std::string_view>& evs) const;
    void Forget();
    std::uint64_t Frame() const;

    std::filesystem::path scratch;
    std::filesystem::path previousRoot;
    platform::InputQueue input;
    platform::TrackingSystem tracking;
    platform::GazeSystem gaze;
    platform::PhysicsSystem physics;
    platform::AnimationSystem animation;
    platform::AudioSystem audio;
    platform::Engine engine;
    std::unique_ptr<platform::EngineTrace> trace;
};

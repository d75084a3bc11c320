// A battle scene for floor scripts: the player at the elevator's centre, the
// elevator with its four door animators, one real pool per enemy kind, the
// LevelManager, and a loop that advances the script once per frame as the
// driver's battle loop does. Scripts are read from a scratch assets folder
// unless a test points the resources elsewhere.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "game/floors/level_manager.h"
#include "game/lobby/elevator_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics_system.h"

namespace platform {
class InstancePool;
}

class EnemyController;

// Calls UpdateLevel in its per-frame call while `running`.
class BattleLoop : public platform::Component {
public:
    LevelManager* level = nullptr;
    bool running = false;

protected:
    void OnUpdate() override {
        if (running) level->UpdateLevel();
    }
};

class LogRecorder : public platform::LogSink {
public:
    LogRecorder() { platform::Log::AddSink(this); }
    ~LogRecorder() override { platform::Log::RemoveSink(this); }
    void OnLog(platform::LogLevel level, std::string_view text) override {
        (level == platform::LogLevel::Error ? errors : infos).emplace_back(text);
    }
    std::vector<std::string> infos;
    std::vector<std::string> errors;
};

// One executed action at a frame: "door 0 open", "door 2 close", "spawn 1".
struct Executed {
    std::uint64_t frame;
    std::string what;
    bool operator==(const Executed&) const = default;
    friend void PrintTo(const Executed& e, std::ostream* os) { *os << e.frame << ": " << e.what; }
};

class LevelsTest : public ::testing::Test {
protected:
    static constexpr double c_Frame = 1.0 / 60.0;

    void SetUp() override;
    void TearDown() override;

    // Writes Level/level_NN.json into the scratch assets folder.
    void WriteScript(int level, std::string_view text);
    // Writes a script of the given actions, each {"type", "index", "action_time"} (plus pos_*).
    void WriteActions(int level, std::string_view actionsJson);
    // Runs the loading routine to its end, then steps to the next frame whose
    // count is a multiple of 30 and starts the battle loop from the frame after
    // it: examinations fall on offsets 30, 60, ... from that frame.
    void Load(int level);
    void Step() { engine.Step(c_Frame); }
    void StepFrames(int frames) {
        for (int i = 0; i < frames; ++i)
            Step();
    }
    // Frames since the battle loop started.
    std::uint64_t Frame() const;

    // What the script did, by Frame().
    std::vector<Executed> executed;
    // Spawned enemies that are still alive (not dying), for the tests to kill.
    std::vector<EnemyController*> AliveEnemies() const;

    platform::Engine engine;
    platform::PhysicsSystem physics;
    platform::AnimationSystem animation;
    platform::AudioSystem audio;
    LogRecorder log;
    LevelManager* level = nullptr;
    BattleLoop* loop = nullptr;
    ElevatorController* elevator = nullptr;
    std::vector<platform::InstancePool*> pools;
    std::filesystem::path scratch;
    std::filesystem::path previousRoot;
    std::uint64_t startFrame = 0;

private:
    void OnDoor(ElevatorController& elevator, ElevatorController::DoorType type, bool open);
    void OnSpawn(platform::SceneObject& enemy, int kind);
};

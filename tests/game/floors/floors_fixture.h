// A battle in miniature: a player at the elevator's centre, enemy pools, and
// a shooter that lands hits from inside the frame, where a weapon lands them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/floors/enemy_controller.h"
#include "game/scenes/enemy_prefabs.h"
#include "platform/animation/animation_system.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/gaze/instance_pool.h"
#include "platform/physics/physics_system.h"

class PlayerController;

// Lands queued hits during its per-frame call.
class Shooter : public platform::Component {
public:
    struct Hit {
        EnemyController* enemy;
        float force;
        float damage;
    };
    std::vector<Hit> pending;

protected:
    void OnUpdate() override;
};

class InfoLog : public platform::LogSink {
public:
    InfoLog() { platform::Log::AddSink(this); }
    ~InfoLog() override { platform::Log::RemoveSink(this); }
    void OnLog(platform::LogLevel level, std::string_view text) override {
        if (level == platform::LogLevel::Info) lines.emplace_back(text);
    }
    std::vector<std::string> lines;
};

class FloorsTest : public ::testing::Test {
protected:
    static constexpr double c_Frame = 1.0 / 60.0;

    void SetUp() override;

    platform::Scene& GetScene() { return *engine.ActiveScene(); }
    platform::InstancePool& MakePool(EnemyPrefabs::Kind kind,
                                     std::optional<EnemyController::Tuning> tuning = std::nullopt);
    // Takes an instance, places it and starts it, as the floor script does.
    EnemyController& Spawn(platform::InstancePool& pool, const platform::Vector3& at);
    EnemyController& Spawn(EnemyPrefabs::Kind kind, const platform::Vector3& at) {
        return Spawn(MakePool(kind), at);
    }
    // Lands the hit in the next frame's per-frame calls.
    void Hit(EnemyController& enemy, float force, float damage) {
        shooter->pending.push_back({&enemy, force, damage});
        Step();
    }

    void Step() { engine.Step(c_Frame); }
    void StepSeconds(double seconds);
    // Steps until `done` holds; the seconds it took, or a negative value on timeout.
    double StepUntil(const std::function<bool()>& done, double maxSeconds);

    platform::Engine engine;
    platform::PhysicsSystem physics;
    platform::AnimationSystem animation;
    platform::AudioSystem audio;
    platform::Vector3 playerAt{0, 0, 0};
    PlayerController* player = nullptr;
    Shooter* shooter = nullptr;
    InfoLog log;
};

// A real engine with the animation system, stepping fixed 0.1 s frames, and a
// probe component that records the animation events and root-motion calls
// that reach it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animation_event_receiver.h"
#include "platform/animation/animation_system.h"
#include "platform/animation/animator.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace animtest {

using namespace platform;

// Each event is stored with the frame in which it arrived, so a test can check both order and
// timing. Set `animator` before turning on `applyRootMotion`; while it is null the call is counted
// but nothing moves.
class Probe : public Component, public AnimationEventReceiver {
public:
    struct Call {
        std::string name;
        std::uint64_t frame;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> events;
    int rootMotionCalls = 0;
    bool applyRootMotion = false;
    std::string deactivateOn;  // deactivates the object when this event arrives
    Animator* animator = nullptr;

    // The event is recorded before the object is deactivated, so the name that caused the
    // deactivation is still the last entry in `events`.
    void OnAnimationEvent(std::string_view name) override {
        events.push_back({std::string(name), Time::FrameCount()});
        if (!deactivateOn.empty() && name == deactivateOn) GetObject().SetActive(false);
    }
    // Counts the call even when nothing is applied. The animator's root pose is copied as an
    // absolute position and rotation, not added to the transform as an offset.
    void OnRootMotion() override {
        ++rootMotionCalls;
        if (applyRootMotion && animator) {
            GetTransform().SetPosition(animator->RootPosition());
            GetTransform().SetRotation(animator->RootRotation());
        }
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            out.push_back(e.name);
        return out;
    }
};

class AnimationTest : public ::testing::Test {
protected:
    static constexpr double c_Dt = 0.1;

    void SetUp() override {
        engine = std::make_unique<Engine>();
        engine->AddSystem(system);
        engine->RegisterScene("s", [](Scene&) {});
        engine->StartScene("s");
    }
    void TearDown() override { engine.reset(); }

    Scene& GetScene() { return *engine->ActiveScene(); }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine->Step(c_Dt);
    }

    // Declared before the engine, which is given this object in SetUp, so the system outlives the
    // engine on destruction as well as in TearDown.
    AnimationSystem system;
    std::unique_ptr<Engine> engine;
};

}  // namespace animtest

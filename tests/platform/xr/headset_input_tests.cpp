// The controllers' input as the game takes it: flicks as swipes and the
// choice of the active remote.
#include <gtest/gtest.h>

#include <vector>

#include "platform/xr/headset_controllers.h"
#include "platform/xr/swipe_detector.h"

namespace platform {
namespace {

using Swipe = InputQueue::Swipe;

TEST(SwipeDetectorTest, OneSwipePerFlick) {
    struct Case {
        const char* what;
        std::vector<Vector2> stick;  // one position a frame, from the centre
        std::vector<Swipe> swipes;
    };
    const Case cases[] = {
        {"up, held, back", {{0, 0}, {0, 0.5f}, {0, 0.9f}, {0, 1}, {0, 1}, {0, 0.2f}}, {Swipe::Up}},
        {"each direction",
         {{0, 0}, {0, -0.8f}, {0, 0}, {-0.8f, 0.1f}, {0, 0}, {0.75f, -0.2f}, {0, 0}},
         {Swipe::Down, Swipe::Left, Swipe::Right}},
        // The spring throws it past the middle to the other side, without
        // ever being read near the centre: still one swipe.
        {"spring overshoot", {{0, 0}, {0.9f, 0}, {-0.8f, 0}, {-0.3f, 0}, {0, 0}}, {Swipe::Right}},
        {"small wobble", {{0, 0}, {0.5f, 0.4f}, {0.3f, 0.5f}, {0, 0}}, {}},
        {"two flicks", {{0, 0}, {0, 1}, {0, 0.1f}, {0, 1}, {0, 0}}, {Swipe::Up, Swipe::Up}},
        // Already over when first read (after a pause): not a flick.
        {"held from the start", {{0, 0.9f}, {0, 0.9f}, {0, 0}}, {}},
    };
    for (const Case& c : cases) {
        SwipeDetector detector;
        std::vector<Swipe> swipes;
        for (const Vector2& position : c.stick)
            if (const Swipe swipe = detector.Update(position); swipe != Swipe::None) swipes.push_back(swipe);
        EXPECT_EQ(swipes, c.swipes) << c.what;
    }
}

TEST(SwipeDetectorTest, ResetWaitsForTheCentre) {
    SwipeDetector detector;
    detector.Update({0, 0});
    detector.Update({0, 0.5f});
    detector.Reset();
    EXPECT_EQ(detector.Update({0, 0.9f}), Swipe::None);
    detector.Update({0, 0});
    EXPECT_EQ(detector.Update({0, 0.9f}), Swipe::Up);
}

TEST(HeadsetControllersTest, ActiveRemoteIsTheHandLastUsedWhileTracked) {
    using Hand = HeadsetControllers::Hand;
    using Active = std::optional<Hand>;
    struct Case {
        const char* what;
        Active current, used;
        std::array<bool, 2> tracked;  // left, right
        Active expected;
    };
    const Case cases[] = {
        {"no hand tracked", Hand::Right, Hand::Right, {false, false}, std::nullopt},
        {"both tracked, none used yet", std::nullopt, std::nullopt, {true, true}, Hand::Right},
        {"only the left tracked", std::nullopt, std::nullopt, {true, false}, Hand::Left},
        {"the left used", Hand::Right, Hand::Left, {true, true}, Hand::Left},
        {"the left stays until the right is used", Hand::Left, std::nullopt, {true, true}, Hand::Left},
        {"the active hand lost", Hand::Left, std::nullopt, {false, true}, Hand::Right},
        {"a hand used out of tracking", Hand::Right, Hand::Left, {false, true}, Hand::Right},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HeadsetControllers::ChooseActive(c.current, c.used, c.tracked), c.expected) << c.what;
}

}  // namespace
}  // namespace platform

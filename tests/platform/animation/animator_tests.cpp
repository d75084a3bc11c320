// The animator through the real frame loop: transitions, triggers, exit
// time, events, root motion, state info and reset on re-activation.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animation_fixture.h"
#include "platform/animation/animator.h"
#include "platform/animation/animator_controller.h"
#include "platform/animation/name_hash.h"
#include "platform/data/data_error.h"

namespace animtest {
namespace {

// A (initial, looping, walks forward at 2 u/s, events at 0 and 0.5)
//   -> B while "Go"; B -> A when not "Go"
//   -> C on "Jump"; C (0.5 s, once) -> A at its end
// any state -> D on "Die"; D (1 s, once, events at 0, 0.5 and 1)
std::shared_ptr<AnimatorController> MakeController() {
    // "Spare" steers no transition. It starts as true so that tests can show that an unrelated
    // bool changes no state, and that a reset brings back a default other than false.
    auto c = std::make_shared<AnimatorController>("Test");
    c->AddBool("Go", false);
    c->AddBool("Spare", true);
    c->AddTrigger("Jump");
    c->AddTrigger("Die");
    const int a = c->AddState({.name = "A", .length = 1.0f, .loop = true, .rootVelocity = {0, 0, 2}});
    const int b = c->AddState({.name = "B", .length = 1.0f, .loop = true});
    const int cs = c->AddState({.name = "C", .length = 0.5f});
    const int d = c->AddState({.name = "D", .length = 1.0f});
    // The events of A and D are added out of time order on purpose: "Half" at 0.5 comes before
    // "Step" at 0. The event test expects them by time, so delivery must not depend on the order
    // of these calls.
    c->AddEvent(a, 0.5f, "Half");
    c->AddEvent(a, 0.0f, "Step");
    c->AddEvent(d, 1.0f, "End");
    c->AddEvent(d, 0.0f, "Start");
    c->AddEvent(d, 0.5f, "Middle");
    c->AddTransition(a, b).WhenBool("Go", true);
    c->AddTransition(b, a).WhenBool("Go", false);
    c->AddTransition(a, cs).WhenTrigger("Jump");
    // The exit time is a fraction of the clip, not seconds: 1.0 of C's 0.5 s is reached in the
    // fifth frame of 0.1 s, and the sixth frame moves on to A.
    c->AddTransition(cs, a).ExitTime(1.0f);
    c->AddAnyStateTransition(d).WhenTrigger("Die");
    return c;
}

class AnimatorTest : public AnimationTest {
protected:
    // The base SetUp has to run first, since it starts the scene in which the object is created.
    // The animator is handed to the probe so that the probe can read the root pose in its own
    // root-motion call.
    void SetUp() override {
        AnimationTest::SetUp();
        object = &GetScene().CreateObject("Figure");
        animator = &object->AddComponent<Animator>();
        probe = &object->AddComponent<Probe>();
        probe->animator = animator;
        animator->SetController(MakeController());
    }
    std::string State() const { return std::string(animator->CurrentStateName(0)); }

    SceneObject* object = nullptr;
    Animator* animator = nullptr;
    Probe* probe = nullptr;
};

TEST_F(AnimatorTest, TransitionsByBoolTriggerAnyStateAndExitTime) {
    struct Case {
        const char* what;
        std::function<void(Animator&)> set;
        int frames;
        const char* expected;
    };
    // The frame counts include the frame that takes the transition, because the entered state
    // already advances in it. After "Jump", C stands at 0.1 s after one frame and at 0.5 s after
    // five, still in C; frame six finds the exit time reached and enters A.
    const Case cases[] = {
        {"nothing set keeps the initial state", [](Animator&) {}, 3, "A"},
        {"a bool that becomes true", [](Animator& a) { a.SetBool("Go", true); }, 1, "B"},
        {"a bool set to the value it needs not", [](Animator& a) { a.SetBool("Spare", false); }, 1, "A"},
        {"a trigger", [](Animator& a) { a.SetTrigger("Jump"); }, 1, "C"},
        {"any-state before the state's own",
         [](Animator& a) {
             // With "Go" set as well, A's own transition to B is open in the same frame as the one
             // to D. Ending in D shows that any-state transitions are tried first.
             a.SetBool("Go", true);
             a.SetTrigger("Die");
         },
         1, "D"},
        {"before the exit time", [](Animator& a) { a.SetTrigger("Jump"); }, 5, "C"},
        {"after the exit time", [](Animator& a) { a.SetTrigger("Jump"); }, 6, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one animator, so each must begin in A with default parameters. Without
        // this the "Go" of the second case would keep the third one in B, where A is expected.
        animator->Rebind();
        c.set(*animator);
        Step(c.frames);
        EXPECT_EQ(State(), c.expected);
    }
}

TEST_F(AnimatorTest, BoolTransitionsGoBothWaysOneStepPerFrame) {
    animator->SetBool("Go", true);
    Step();
    EXPECT_EQ(State(), "B");
    animator->SetBool("Go", false);
    Step();
    EXPECT_EQ(State(), "A");
    // Setting and clearing within one frame is never seen.
    animator->SetBool("Go", true);
    animator->SetBool("Go", false);
    Step();
    EXPECT_EQ(State(), "A");
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionItFiresAndWaitsUntilThen) {
    animator->SetBool("Go", true);
    Step();
    animator->SetTrigger("Jump");  // B has no use for it: it stays set
    Step(3);
    EXPECT_EQ(State(), "B");
    // At most one transition is taken per frame: the first step only leads from B back to A, and
    // the "Jump" that has been waiting since B takes A to C in the next.
    animator->SetBool("Go", false);
    Step();
    EXPECT_EQ(State(), "A");
    Step();
    EXPECT_EQ(State(), "C");
    // C was entered at 0.1 s in the step before. Four more frames bring it to 0.5 s, the fifth
    // returns to A and the sixth would show a second "Jump".
    Step(6);  // C plays through and returns; the consumed trigger does not fire again
    EXPECT_EQ(State(), "A");
    Step(3);
    EXPECT_EQ(State(), "A");

    // Both calls come before the next step, so the trigger is already cleared when A's transitions
    // are looked at.
    animator->SetTrigger("Jump");
    animator->ResetTrigger("Jump");
    Step(2);
    EXPECT_EQ(State(), "A");
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartTheStateItLeadsTo) {
    animator->SetTrigger("Die");
    Step(4);
    ASSERT_EQ(State(), "D");
    // D stands at 0.4 after four frames, so one more gives 0.5. A restart would give 0.1 instead,
    // which the state name alone could not show.
    animator->SetTrigger("Die");
    Step();
    EXPECT_EQ(State(), "D");
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 0.5f, 1e-5f);
}

TEST_F(AnimatorTest, EventsFireOncePerPassIncludingTimeZeroOfAnEnteredState) {
    // A state advances in the frame that enters it, so A is at 0.1 s after frame 1 and reaches 0.5
    // in frame 5, 1.0 in frame 10 and 1.5 in frame 15.
    Step(15);  // A loops: 0 on entry, 0.5, then 0 (= 1.0) and 0.5 of the second loop
    animator->SetTrigger("Die");
    // D runs on for 15 frames after reaching its end, and the list below still holds a single
    // "End": a state that plays once does not repeat its events.
    Step(25);  // D once: entered in frame 16, its time reaches 0.5 in frame 20 and 1 in frame 25
    using C = Probe::Call;
    EXPECT_EQ(probe->events, (std::vector<C>{{"Step", 1},
                                             {"Half", 5},
                                             {"Step", 10},
                                             {"Half", 15},
                                             {"Start", 16},
                                             {"Middle", 20},
                                             {"End", 25}}));
}

TEST_F(AnimatorTest, EventsReachOnlyLiveReceiversAndStopWithTheObject) {
    // These are added after the fixture's probe. That order matters below, where the first probe
    // deactivates the object and `second` must no longer be reached.
    auto& second = object->AddComponent<Probe>();
    auto& disabled = object->AddComponent<Probe>();
    disabled.SetEnabled(false);
    Step();
    EXPECT_EQ(probe->Names(), std::vector<std::string>{"Step"});
    EXPECT_EQ(second.Names(), std::vector<std::string>{"Step"});
    EXPECT_TRUE(disabled.events.empty());

    // A handler that deactivates the object ends the animator's frame there:
    // later receivers get nothing and there is no root motion call.
    probe->deactivateOn = "Half";
    const int rootCalls = probe->rootMotionCalls;
    // Frames 2 to 5. The first three each make a root-motion call; the fourth reaches "Half" at
    // 0.5 s, and as events go out before root motion, deactivating there leaves the count at
    // three.
    Step(4);
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_EQ(probe->Names().back(), "Half");
    EXPECT_EQ(second.Names().back(), "Step");
    EXPECT_EQ(probe->rootMotionCalls, rootCalls + 3);
}

TEST_F(AnimatorTest, RootMotionFollowsFacingAndSpeedAndMovesOnlyWhenApplied) {
    // The expected distance is 2 units/s * 0.1 s * 5 frames = 1.0, times the speed factor. When
    // nobody applies the motion the object stays at 0, and the root pose is just one frame ahead
    // of it, at 0.2.
    struct Case {
        const char* what;
        bool componentApplies;
        bool animatorApplies;
        float speed;
        float expectedX;
        float rootX;  // the root pose is one frame's move from where the object stands
    };
    // The figure faces +x; A walks forward at 2 units per second, 5 frames of 0.1 s.
    const Case cases[] = {
        {"a component applies it", true, false, 1.0f, 1.0f, 1.0f},
        {"the speed factor scales it", true, false, 1.5f, 1.5f, 1.5f},
        {"nobody applies it", false, false, 1.0f, 0.0f, 0.2f},
        {"the animator applies it", false, true, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the transform, the flags and the counter are put back. The animator plays on from
        // where the last case left it, which does no harm because A loops with a constant
        // velocity.
        object->GetTransform().SetPosition({0, 0, 0});
        object->GetTransform().SetEulerAngles({0, 90, 0});
        probe->applyRootMotion = c.componentApplies;
        probe->rootMotionCalls = 0;
        animator->SetApplyRootMotion(c.animatorApplies);
        animator->SetSpeed(c.speed);
        Step(5);
        EXPECT_NEAR(object->GetTransform().Position().x, c.expectedX, 1e-4f);
        EXPECT_NEAR(object->GetTransform().Position().z, 0.0f, 1e-4f);
        EXPECT_NEAR(animator->RootPosition().x, c.rootX, 1e-4f);
        // The component is called each frame in all four cases, also when the animator moves the
        // object itself or when nobody does.
        EXPECT_EQ(probe->rootMotionCalls, 5);
    }
}

TEST_F(AnimationTest, RootMotionTurnsAndStopsWhenAOnceClipHasPlayedThrough) {
    auto c = std::make_shared<AnimatorController>("Lunge");
    // Turning at 90 degrees per second for 0.5 s gives 45 degrees. The path is 0.5 units long but
    // bends, so z ends a little short of 0.5, hence the loose bound of 0.4.
    c->AddState({.name = "Lunge", .length = 0.5f, .rootVelocity = {0, 0, 1}, .angularVelocity = 90});
    auto& object = GetScene().CreateObject("Figure");
    auto& animator = object.AddComponent<Animator>();
    animator.SetController(c);
    animator.SetApplyRootMotion(true);
    Step(5);
    const Vector3 end = object.GetTransform().Position();
    EXPECT_NEAR(object.GetTransform().EulerAngles().y, 45.0f, 1e-3f);
    EXPECT_GT(end.z, 0.4f);
    EXPECT_GT(end.x, 0.0f);  // it turned towards +x while moving
    // Five more frames after the clip's end must add neither turn nor distance, although the state
    // itself is still current.
    Step(5);
    EXPECT_NEAR(object.GetTransform().EulerAngles().y, 45.0f, 1e-3f);
    EXPECT_NEAR(glm::length(object.GetTransform().Position() - end), 0.0f, 1e-5f);
}

TEST_F(AnimatorTest, StateInfoHashesArePathsAndNormalisedTimeWrapsOnlyWhenLooping) {
    // FNV-1a: fixed values, the same in every build.
    EXPECT_EQ(NameHash("a"), 0xe40c292cu);
    // The full path is the layer name and the state name joined by a dot, so hashing the joined
    // text and hashing the two parts must agree.
    EXPECT_EQ(Animator::StringToHash("Base Layer.A"), FullPathHash("Base Layer", "A"));

    // 13 frames are 1.3 passes of the one-second loop, reported as 0.3. D below does not loop, so
    // its 16 frames are reported as 1.6, past its end.
    Step(13);
    AnimatorStateInfo info = animator->GetCurrentStateInfo(0);
    EXPECT_EQ(info.fullPathHash, NameHash("Base Layer.A"));
    EXPECT_EQ(info.shortNameHash, NameHash("A"));
    EXPECT_TRUE(info.IsName("A") && info.IsName("Base Layer.A") && !info.IsName("B"));
    EXPECT_TRUE(info.loop);
    EXPECT_NEAR(info.normalizedTime, 0.3f, 1e-5f);

    animator->SetTrigger("Die");
    Step(10);
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).normalizedTime, 1.0f);  // exactly, at its last frame
    Step(6);
    info = animator->GetCurrentStateInfo(0);
    EXPECT_EQ(info.fullPathHash, NameHash("Base Layer.D"));
    EXPECT_NEAR(info.normalizedTime, 1.6f, 1e-5f);

    // The controller's states are all in layer 0, so asking for layer 1 yields an info with hash
    // 0. The echo setting is static and outlives the test, so it is switched back on right after.
    Log::SetEchoToStderr(false);
    EXPECT_EQ(animator->GetCurrentStateInfo(1).fullPathHash, 0u);
    Log::SetEchoToStderr(true);
}

TEST_F(AnimatorTest, ReactivationRestartsTheMachineWithDefaultsAndKeepsTheSpeed) {
    animator->SetSpeed(1.5f);
    animator->SetBool("Go", true);
    Step(3);
    // Each of these moves a parameter away from its default. B has no transition on "Jump", so
    // that trigger would still be pending if re-activation did not clear it.
    animator->SetBool("Spare", false);
    animator->SetTrigger("Jump");
    ASSERT_EQ(State(), "B");

    object->SetActive(false);
    Step(2);
    object->SetActive(true);
    // Clearing the list leaves only events sent after re-activation. A single "Step" then proves
    // that A was entered anew, since that event sits at time 0.
    probe->events.clear();
    Step();
    EXPECT_EQ(State(), "A");  // not C: the pending trigger went with the reset
    EXPECT_FALSE(animator->GetBool("Go"));
    EXPECT_TRUE(animator->GetBool("Spare"));
    EXPECT_FLOAT_EQ(animator->Speed(), 1.5f);
    // One frame of 0.1 s at the kept speed of 1.5. If the time had been kept too, or the speed
    // reset, this would differ.
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 0.15f, 1e-5f);
    EXPECT_EQ(probe->Names(), std::vector<std::string>{"Step"});
}

// Three kinds of mistake are made, one warning each: a name that does not exist, a trigger call on
// a bool and a bool call on a trigger.
TEST_F(AnimatorTest, WrongParameterNamesAndKindsWarnAndChangeNothing) {
    struct Sink : LogSink {
        std::vector<std::string> lines;
        void OnLog(LogLevel level, std::string_view text) override {
            if (level == LogLevel::Warning) lines.emplace_back(text);
        }
    } sink;
    Log::AddSink(&sink);
    Log::SetEchoToStderr(false);
    animator->SetBool("Nope", true);
    animator->SetTrigger("Go");
    animator->SetBool("Jump", true);
    // Gives a wrongly accepted value the chance to show: "Go" would lead to B and "Jump" to C.
    Step(2);
    Log::SetEchoToStderr(true);
    // The sink is a local registered by its address, so it is removed before the ASSERT below,
    // which returns from the test on failure.
    Log::RemoveSink(&sink);
    ASSERT_EQ(sink.lines.size(), 3u);
    EXPECT_NE(sink.lines[0].find("\"Nope\""), std::string::npos);
    EXPECT_NE(sink.lines[0].find("Figure"), std::string::npos);
    EXPECT_EQ(State(), "A");
    EXPECT_FALSE(animator->GetBool("Go"));
}

TEST_F(AnimatorTest, StateCurvePosesTheTargetAndReturnsItToRest) {
    auto c = std::make_shared<AnimatorController>("Slide");
    c->AddBool("Open");
    const int closed = c->AddState({.name = "Closed", .length = 1.0f, .loop = true});
    const int opening = c->AddState({.name = "Opening", .length = 1.0f});
    // Key times are fractions of the clip, and the positions are offsets from where the target
    // rests. At half time the panel is at x = 1 while its y stays at the resting 1.
    c->AddCurveKey(opening, 0, {0, 0, 0});
    c->AddCurveKey(opening, 1, {2, 0, 0}, {0, 90, 0});
    c->AddTransition(closed, opening).WhenBool("Open", true);
    c->AddTransition(opening, closed).WhenBool("Open", false);
    auto& panel = GetScene().CreateObject("Panel", *object);
    panel.GetTransform().SetLocalPosition({0, 1, 0});
    animator->SetController(c);
    animator->SetPoseTarget(&panel);

    animator->SetBool("Open", true);
    Step(5);
    EXPECT_NEAR(panel.GetTransform().LocalPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(panel.GetTransform().LocalPosition().y, 1.0f, 1e-4f);
    EXPECT_NEAR(panel.GetTransform().LocalEulerAngles().y, 45.0f, 1e-2f);
    Step(10);  // holds the last key once played through
    EXPECT_NEAR(panel.GetTransform().LocalPosition().x, 2.0f, 1e-4f);
    animator->SetBool("Open", false);
    // "Closed" has no curve, so entering it must bring the panel back to rest. The figure that
    // owns the animator stays at the origin, because only the pose target is moved.
    Step();
    EXPECT_NEAR(panel.GetTransform().LocalPosition().x, 0.0f, 1e-4f);
    EXPECT_EQ(object->GetTransform().LocalPosition(), Vector3(0, 0, 0));
}

// Each case must throw DataError, and the message must hold both the controller's name, "Walker",
// and the fragment in `mentions`.
TEST(AnimatorControllerTest, BadDataIsReportedWithTheControllerAndTheEntry) {
    struct Case {
        const char* what;
        std::function<void(AnimatorController&)> build;
        const char* mentions;
    };
    const Case cases[] = {
        {"unknown parameter",
         [](AnimatorController& c) {
             c.AddBool("Walking");
             const int s = c.AddState({.name = "Walk"});
             // The name is misspelt on purpose, and the message has to quote it as it was given.
             c.AddTransition(s, s).WhenBool("Walkng", false);
         },
         "\"Walkng\""},
        {"trigger condition on a bool",
         [](AnimatorController& c) {
             c.AddBool("Walking");
             c.AddAnyStateTransition(c.AddState({.name = "Walk"})).WhenTrigger("Walking");
         },
         "trigger \"Walking\""},
        {"duplicate state",
         [](AnimatorController& c) { c.AddState({.name = "Walk"}), c.AddState({.name = "Walk"}); },
         "\"Walk\" is declared twice"},
        {"duplicate parameter", [](AnimatorController& c) { c.AddBool("Open"), c.AddTrigger("Open"); },
         "\"Open\" is declared twice"},
        {"zero length", [](AnimatorController& c) { c.AddState({.name = "Walk", .length = 0}); }, "length 0"},
        {"event outside the clip",
         [](AnimatorController& c) { c.AddEvent(c.AddState({.name = "Attack"}), 1.5f, "AttackEvent"); },
         "\"AttackEvent\" at 1.5"},
        {"state of another layer", [](AnimatorController& c) { c.AddTransition(0, 1); }, "state 0"},
        {"transition that fires every frame",
         [](AnimatorController& c) {
             const int s = c.AddState({.name = "Walk"});
             // Conditions are chained on after AddTransition returns, so a transition without any
             // can only be recognised later. That is why this case hands a copy of the controller
             // to an animator, where the error is raised.
             c.AddTransition(s, s);
             Animator().SetController(std::make_shared<AnimatorController>(c));
         },
         "fire every frame"},
        {"curve keys out of order",
         [](AnimatorController& c) {
             const int s = c.AddState({.name = "Open"});
             c.AddCurveKey(s, 0.5f, {});
             c.AddCurveKey(s, 0.2f, {});
         },
         "does not come after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimatorController controller("Walker");
        try {
            c.build(controller);
            // Reached only if nothing was thrown. It records a failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const DataError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("Walker"), std::string::npos) << message;
            EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace animtest

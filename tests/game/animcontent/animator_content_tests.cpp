// The game's animation content played by the real animator: each enemy kind
// walks, winds up, strikes with its two events and dies; the doors open with
// their sound event and slide; the support character waves; the weapon clips
// move the weapon and come back to rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/scenes/animator_content.h"
#include "platform/assets/gltf_reader.h"
#include "platform/animation/animation_event_receiver.h"
#include "platform/animation/animation_system.h"
#include "platform/animation/animator.h"
#include "platform/animation/clip_animation.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/ui/model_instance.h"

using namespace platform;

namespace {

// Every timing check below is only as fine as this step, in seconds: states are read between
// steps, so tolerances are given in multiples of it.
constexpr double c_Dt = 0.05;

// Applies root motion as the enemies do and notes the events with their time.
class Recorder : public Component, public AnimationEventReceiver {
public:
    struct Call {
        std::string name;
        double time;
    };
    // In order of arrival and never cleared, so a size check counts everything since Make added
    // the recorder.
    std::vector<Call> events;
    Animator* animator = nullptr;
    void OnAnimationEvent(std::string_view name) override {
        // The name arrives as a view, so it is copied to outlive the call. The time is the clock's
        // at delivery, not the event's place within the clip.
        events.push_back({std::string(name), Time::Now()});
    }
    void OnRootMotion() override {
        // The animator's root pose replaces the object's own instead of being added to it. The
        // distances checked below come from here.
        GetTransform().SetPosition(animator->RootPosition());
        GetTransform().SetRotation(animator->RootRotation());
    }
};

// Each test gets its own engine with one empty scene; Make fills it and Step drives it. The
// pointers refer to objects the scene owns and are valid only until TearDown.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Engine>();
        // The engine is handed the fixture's own system, which therefore has to outlive it.
        engine->AddSystem(system);
        engine->RegisterScene("s", [](Scene&) {});
        engine->StartScene("s");
    }
    void TearDown() override { engine.reset(); }

    // An object with an animator, a recorder and a posed child.
    SceneObject& Make(std::shared_ptr<const AnimatorController> controller) {
        // A further call leaves the earlier figure in the scene and points the fixture at the new
        // one, whose recorder starts with no events.
        object = &engine->ActiveScene()->CreateObject("Figure");
        child = &engine->ActiveScene()->CreateObject("Body", *object);
        animator = &object->AddComponent<Animator>();
        recorder = &object->AddComponent<Recorder>();
        // Must be set before the first step, as OnRootMotion uses it unchecked.
        recorder->animator = animator;
        animator->SetController(std::move(controller));
        // The clips pose the child while root motion moves the object, so the two can be checked
        // apart.
        animator->SetPoseTarget(child);
        return *object;
    }
    void Step(double seconds) {
        // Rounded, not cut off, so a quotient a hair under a whole number loses no step: 0.2 s
        // gives 4 steps. Less than half a step runs none.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / c_Dt)); ++i)
            engine->Step(c_Dt);
    }
    // Steps until the state is current, at most `limit` seconds; the time it took.
    double StepUntil(std::string_view state, double limit) {
        // Returns zero if the state is already current. Running into the limit is no failure here,
        // so callers must check the state or the time returned.
        const double start = Time::Now();
        while (animator->CurrentStateName() != state && Time::Now() - start < limit)
            engine->Step(c_Dt);
        return Time::Now() - start;
    }
    std::string State() const { return std::string(animator->CurrentStateName()); }

    // Declared before the engine so that it is destroyed after it, even if TearDown did not run.
    AnimationSystem system;
    std::unique_ptr<Engine> engine;
    SceneObject* object = nullptr;
    SceneObject* child = nullptr;
    Animator* animator = nullptr;
    Recorder* recorder = nullptr;
};

// One figure per kind goes through the whole sequence, each block starting from the state the last
// one left, so adding or removing a step shifts the checks after it.
TEST_F(ContentTest, EveryEnemyKindWalksWindsUpStrikesAndDies) {
    using Kind = AnimatorContent::EnemyKind;
    for (Kind kind : {Kind::Walker, Kind::Runner, Kind::Brute}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const auto& m = AnimatorContent::Motion(kind);
        Make(AnimatorContent::Enemy(kind));
        object->GetTransform().SetPosition({0, 0, -8});

        // Walks straight ahead by root motion at its own speed.
        Step(2.0);
        EXPECT_EQ(State(), "Walk");
        // A speed of 1.5, for example, would take it from -8 to -5 in the two seconds.
        EXPECT_NEAR(object->GetTransform().Position().z, -8 + 2.0f * m.walkSpeed, 1e-3f);
        // A hit flinches it without slowing it down.
        const float before = object->GetTransform().Position().z;
        animator->SetTrigger(AnimatorContent::c_HitTrigger);
        Step(c_Dt);
        EXPECT_EQ(State(), "HitWalk");
        Step(AnimatorContent::c_HitSeconds + c_Dt);
        EXPECT_EQ(State(), "Walk");
        // Two more steps than the flinch have passed since `before` was read: the one that took
        // the trigger and the one added above. The tolerance is one step's walk, as Step rounds to
        // whole steps.
        EXPECT_NEAR(object->GetTransform().Position().z, before + (AnimatorContent::c_HitSeconds + 2 * c_Dt) * m.walkSpeed,
                    m.walkSpeed * c_Dt * 1.01);

        animator->SetBool("Walking", false);
        Step(c_Dt);
        EXPECT_EQ(State(), m.idleState);
        const Vector3 standing = object->GetTransform().Position();
        Step(1.0);
        EXPECT_EQ(object->GetTransform().Position(), standing);

        animator->SetTrigger("Attack");
        // The trigger is taken in the next step, so the attack's clock starts at that step's end.
        const double entered = Time::Now() + c_Dt;
        Step(c_Dt);
        // Without this stop, StepUntil would find the idle state still current and return zero.
        ASSERT_EQ(State(), "Attack");
        const double back = StepUntil(m.idleState, 5.0);
        // A length that falls between two steps is noticed only at the later one.
        EXPECT_NEAR(back, m.attackLength, c_Dt * 1.5);
        // Exactly two also shows that walking, flinching and idling sent none; it guards the
        // indexing below.
        ASSERT_EQ(recorder->events.size(), 2u);
        EXPECT_EQ(recorder->events[0].name, "VoiceStartEvent");
        EXPECT_EQ(recorder->events[1].name, "AttackEvent");
        EXPECT_NEAR(recorder->events[0].time - entered, m.voiceTime * m.attackLength, c_Dt);
        EXPECT_NEAR(recorder->events[1].time - entered, m.hitTime * m.attackLength, c_Dt);
        EXPECT_LT(recorder->events[0].time, recorder->events[1].time);

        animator->SetBool("Walking", true);
        Step(c_Dt);
        EXPECT_EQ(State(), "Walk");

        // Dies from the middle of a blow, where it stood, then sinks out of sight.
        animator->SetTrigger("Attack");
        Step(0.2);
        animator->SetTrigger("Die");
        Step(c_Dt);
        EXPECT_EQ(State(), "Die");
        const Vector3 fallen = object->GetTransform().Position();
        // One step of the death is already spent, so this ends with the clip, before any sinking.
        Step(m.dieLength - c_Dt);
        EXPECT_EQ(object->GetTransform().Position(), fallen);
        // The extra second shows that the figure stays at its full depth instead of sinking on.
        Step(AnimatorContent::c_SinkSeconds + 1.0);
        EXPECT_EQ(State(), "Sink");
        EXPECT_NEAR(object->GetTransform().Position().y, fallen.y - AnimatorContent::c_SinkDepth, 1e-4f);
        EXPECT_EQ(Vector3(object->GetTransform().Position().x, 0, object->GetTransform().Position().z),
                  Vector3(fallen.x, 0, fallen.z));

        // Back from the pool it walks again without being told.
        object->SetActive(false);
        object->SetActive(true);
        Step(c_Dt);
        EXPECT_EQ(State(), "Walk");
        EXPECT_TRUE(animator->GetBool("Walking"));
    }
    const auto& walker = AnimatorContent::Motion(Kind::Walker);
    EXPECT_GT(AnimatorContent::Motion(Kind::Runner).walkSpeed, 2 * walker.walkSpeed);
    EXPECT_LT(AnimatorContent::Motion(Kind::Brute).walkSpeed, walker.walkSpeed);
    EXPECT_GT(AnimatorContent::Motion(Kind::Brute).attackLength, walker.attackLength);
    EXPECT_EQ(AnimatorContent::Enemy(Kind::Brute), AnimatorContent::Enemy(Kind::Brute));  // one per kind
}

TEST_F(ContentTest, DoorOpensWithItsSoundEventSlidesAndCloses) {
    Make(AnimatorContent::Door());
    Step(0.5);
    EXPECT_EQ(State(), "Closed");
    animator->SetBool("Open", true);
    Step(c_Dt);
    EXPECT_EQ(State(), "Opening");
    // The event has come within the very step that entered the state.
    ASSERT_EQ(recorder->events.size(), 1u);
    EXPECT_EQ(recorder->events[0].name, "PlayOpenAudioEvent");
    StepUntil("Open", 3.0);
    Step(0.5);
    EXPECT_NEAR(child->GetTransform().LocalPosition().x, AnimatorContent::c_DoorSlide, 1e-5f);

    animator->SetBool("Open", false);
    Step(c_Dt);
    EXPECT_EQ(State(), "Closing");
    StepUntil("Closed", 3.0);
    Step(0.5);
    EXPECT_NEAR(child->GetTransform().LocalPosition().x, 0.0f, 1e-5f);
    EXPECT_EQ(recorder->events.size(), 1u);  // closing makes no opening sound
}

TEST_F(ContentTest, SupportCharacterWavesOnceAndGoesBackToIdle) {
    // The guide as it ships: its hands hang while idle, its right one goes
    // up over its head to wave (facing +z, its right is +x).
    Make(AnimatorContent::SupportCharacter());
    const auto guide = std::make_shared<const Model>(
        GltfReader::Read(std::filesystem::path(ES_SOURCE_ASSETS_DIR) / "models/characters/guide.glb", "guide"));
    const ModelInstance shown = ModelInstance::Build(*engine->ActiveScene(), *object, guide);
    animator->SetSkeleton(guide, *object);
    const auto highestHand = [&] {
        float y = -1;
        for (const char* hand : {"Hand.L", "Hand.R"})
            if (const SceneObject* found = shown.Find(hand)) y = std::max(y, found->GetTransform().Position().y);
        return y;
    };
    Step(1.0);
    const float idle = highestHand();
    // Measured while idle and kept as the reference. With a head at 1.6, idle hands must be below
    // 1.2 and the waving one above 1.5.
    const float head = shown.Find("Head")->GetTransform().Position().y;
    EXPECT_LT(idle, head - 0.4f) << "the hands hang while idle";
    animator->SetTrigger("Wave");
    Step(c_Dt);
    EXPECT_EQ(State(), "Wave");
    Step(0.6);
    EXPECT_GT(highestHand(), head - 0.1f) << "no hand goes up to wave";
    const Transform& rightHand = shown.Find("Hand.R")->GetTransform();
    // Exact equality is sound because highestHand returns one of the two heights unchanged.
    EXPECT_EQ(rightHand.Position().y, highestHand()) << "the left hand waves";
    // Taken in the figure's own space, so the check does not depend on where it stands or faces.
    EXPECT_GT(object->GetTransform().InverseTransformPoint(rightHand.Position()).x, 0.1f)
        << "the right hand is on the figure's left";
    // A wave that never ended would return about 5 here, so the bound also proves the arrival.
    EXPECT_LT(StepUntil("Idle", 5.0), 2.0);
    Step(3.0);
    EXPECT_EQ(State(), "Idle");
    EXPECT_LT(highestHand(), head - 0.4f);
}

TEST_F(ContentTest, WeaponClipsMoveTheWeaponAndReturnItToRest) {
    using Style = AnimatorContent::WeaponStyle;
    for (Style style :
         {Style::Handgun, Style::AssaultRifle, Style::Shotgun, Style::Sniper, Style::Smg, Style::Blade}) {
        SCOPED_TRACE(static_cast<int>(style));
        const auto lengths = AnimatorContent::WeaponClips(style);
        auto& weapon = engine->ActiveScene()->CreateObject("Weapon");
        // A rest place away from the origin, so a clip that ended at zero instead of at rest would
        // be caught.
        weapon.GetTransform().SetLocalPosition({0.2f, 1.3f, 0.4f});
        auto& animation = weapon.AddComponent<ClipAnimation>();
        AnimatorContent::AddWeaponClips(animation, lengths);
        for (const char* name : {"Fire", "Reload", "Ready"}) {
            SCOPED_TRACE(name);
            AnimationState* clip = animation.GetState(name);
            ASSERT_NE(clip, nullptr);
            animation.Rewind(name);
            animation.Play(name);
            // One large step to 30% of the clip. A clip of 0.5 s is seen at 0.15 s, and the full
            // length stepped below takes it to 0.65 s, past its end.
            engine->Step(clip->Length() * 0.3);
            const Vector3 moved = weapon.GetTransform().LocalPosition();
            const Vector3 turned = weapon.GetTransform().LocalEulerAngles();
            // Either a shift or a turn about x and y is enough. DeltaAngle takes the short way
            // round, so 359 degrees counts as a turn of 1.
            EXPECT_TRUE(glm::length(moved - Vector3(0.2f, 1.3f, 0.4f)) > 1e-3f ||
                        std::abs(math::DeltaAngle(0, turned.x)) + std::abs(math::DeltaAngle(0, turned.y)) >
                            1.0f);
            engine->Step(clip->Length());
            EXPECT_FALSE(animation.IsPlaying(name));
            EXPECT_NEAR(glm::length(weapon.GetTransform().LocalPosition() - Vector3(0.2f, 1.3f, 0.4f)), 0.0f,
                        1e-6f);
        }
    }
    // A shotgun loads a shell every 0.5 s and may fire between two of them.
    EXPECT_LT(AnimatorContent::WeaponClips(Style::Shotgun).reload, 0.5f);
}

}  // namespace

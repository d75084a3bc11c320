// Clip animation through the real frame loop: play once, speed, rewind,
// cross-fade and the pose the clip curves give the object.
#include <gtest/gtest.h>

#include <string>

#include "animation_fixture.h"
#include "platform/animation/clip_animation.h"
#include "platform/animation/transform_curve.h"
#include "platform/data/data_error.h"

namespace animtest {
namespace {

// The weapon rests away from the origin, so a clip that set its position outright instead of
// offsetting it from rest would be noticed.
class ClipAnimationTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        weapon = &GetScene().CreateObject("Weapon");
        weapon->GetTransform().SetLocalPosition({0.2f, 1.4f, 0.5f});
        animation = &weapon->AddComponent<ClipAnimation>();
        // Constant offsets make the blend weights readable from the pose.
        animation->AddClip(AnimationClip("Fire", 0.3f).Key(0, {0, 0, -0.1f}).Key(1, {0, 0, -0.1f}));
        // "Fire" moves only z and "Ready" only y, so each axis shows one clip's weight: an offset
        // of y = -0.1 means that "Ready" weighs 0.5.
        animation->AddClip(AnimationClip("Ready", 1.0f).Key(0, {0, -0.2f, 0}).Key(1, {0, -0.2f, 0}));
        animation->AddClip(AnimationClip("Reload", 1.0f));
    }
    // The subtracted vector repeats the resting position given in SetUp; the two must be changed
    // together.
    Vector3 Offset() const { return weapon->GetTransform().LocalPosition() - Vector3(0.2f, 1.4f, 0.5f); }

    SceneObject* weapon = nullptr;
    ClipAnimation* animation = nullptr;
};

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(ClipAnimationTest, OnceClipStopsWhenItsTimeReachesItsLengthAtItsSpeed) {
    struct Case {
        float speed;
        float startTime;
        int framesUntilStopped;
    };
    // "Fire" is 0.3 s long; frames are 0.1 s.
    const Case cases[] = {{1.0f, 0, 3}, {2.0f, 0, 2}, {0.5f, 0, 6}, {1.0f, 0.15f, 2}, {-1.0f, 0.3f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " from " << c.startTime);
        AnimationState& fire = *animation->GetState("Fire");
        // Speed and time are set before Play, which keeps them: a start at 0.15 s stops after two
        // frames, where a rewind would make it three.
        fire.SetSpeed(c.speed);
        fire.SetTime(c.startTime);
        ASSERT_TRUE(animation->Play("Fire"));
        // At speed 2 the clip moves 0.2 s per frame, so it is still playing at 0.2 and passes its
        // length of 0.3 in the second frame. At speed -1 it starts at 0.3 and stops on reaching 0
        // in the third.
        Step(c.framesUntilStopped - 1);
        EXPECT_TRUE(animation->IsPlaying("Fire"));
        Step();
        EXPECT_FALSE(animation->IsPlaying("Fire"));
        EXPECT_FALSE(animation->IsPlaying());
        EXPECT_FLOAT_EQ(fire.Time(), 0.0f);
        ExpectNear(Offset(), {0, 0, 0});  // back at rest
    }
}

TEST_F(ClipAnimationTest, RewindStopAndLoopKeepTheirPromises) {
    AnimationState& ready = *animation->GetState("Ready");
    animation->Play("Ready");
    Step(4);
    EXPECT_NEAR(ready.Time(), 0.4f, 1e-5f);
    // Rewind only sets the time back and the clip keeps playing, whereas Stop below both ends it
    // and leaves the time at 0.
    animation->Rewind("Ready");
    EXPECT_FLOAT_EQ(ready.Time(), 0.0f);
    EXPECT_TRUE(animation->IsPlaying("Ready"));
    animation->Stop("Ready");
    Step();
    EXPECT_FALSE(animation->IsPlaying("Ready"));
    EXPECT_FLOAT_EQ(ready.Time(), 0.0f);

    ready.SetWrapMode(WrapMode::Loop);
    animation->Play("Ready");
    // 13 frames are 1.3 s of a clip one second long; in loop mode the time wraps to 0.3 and the
    // clip does not stop.
    Step(13);
    EXPECT_TRUE(animation->IsPlaying("Ready"));
    EXPECT_NEAR(ready.Time(), 0.3f, 1e-4f);
}

TEST_F(ClipAnimationTest, CrossFadeStopsTheOthersAtOnceAndBlendsThePose) {
    animation->Play("Ready");
    animation->Play("Reload");  // Play stops the others too
    EXPECT_FALSE(animation->IsPlaying("Ready"));
    animation->Play("Ready");
    Step(2);
    ExpectNear(Offset(), {0, -0.2f, 0});

    // What a weapon does before a shot.
    AnimationState& fire = *animation->GetState("Fire");
    fire.SetTime(0);
    fire.SetLayer(1);
    fire.SetSpeed(1);
    animation->SetWrapMode(WrapMode::Once);
    animation->Rewind("Fire");
    // The fade of 0.2 s takes two frames. "Ready" counts as stopped from this call on, yet still
    // adds to the pose until the fade is over.
    ASSERT_TRUE(animation->CrossFade("Fire", 0.2f));
    EXPECT_TRUE(animation->IsPlaying("Fire"));
    EXPECT_FALSE(animation->IsPlaying("Ready"));
    EXPECT_EQ(fire.Layer(), 1);

    Step();  // half way: both clips weigh 0.5, and "Ready" holds its time
    ExpectNear(Offset(), {0, -0.1f, -0.05f});
    EXPECT_NEAR(animation->GetState("Ready")->Time(), 0.2f, 1e-5f);
    // The fade is complete at 0.2 s, so "Fire" has full weight. One frame later it reaches its own
    // length of 0.3 s, stops, and the weapon is back at rest.
    Step();
    ExpectNear(Offset(), {0, 0, -0.1f});
    Step();
    EXPECT_FALSE(animation->IsPlaying("Fire"));
    ExpectNear(Offset(), {0, 0, 0});
}

TEST_F(ClipAnimationTest, DeactivationStopsClipsAndUnknownNamesAreRefused) {
    animation->Play("Ready");
    Step();
    weapon->SetActive(false);
    // Checked without a step in between: deactivation itself must stop the clip and restore the
    // pose. Activating the object again does not resume it.
    EXPECT_FALSE(animation->IsPlaying());
    ExpectNear(Offset(), {0, 0, 0});
    weapon->SetActive(true);
    Step();
    EXPECT_FALSE(animation->IsPlaying());

    Log::SetEchoToStderr(false);
    EXPECT_FALSE(animation->Play("Shoot"));
    EXPECT_FALSE(animation->CrossFade("Shoot", 0.1f));
    Log::SetEchoToStderr(true);
    EXPECT_FALSE(animation->IsPlaying("Shoot"));
    EXPECT_EQ(animation->GetState("Shoot"), nullptr);
    // An unknown name is refused with a false or null result, but bad clip data throws: a second
    // clip named "Fire", and a clip of length 0.
    EXPECT_THROW(animation->AddClip(AnimationClip("Fire", 0.2f)), DataError);
    EXPECT_THROW(AnimationClip("Fire", 0.0f), DataError);
}

TEST(TransformCurveTest, SamplesHoldTheEndsAndInterpolateBetweenKeys) {
    TransformCurve curve;
    // Before 0.2 the first key holds and after 0.6 the last. At 0.4, half way between, z is -0.05
    // and the pitch -10.
    curve.AddKey(0.2f, {0, 0, 0}, {0, 0, 0}).AddKey(0.6f, {0, 0, -0.1f}, {-20, 0, 0});
    struct Case {
        float t;
        float z;
        float pitch;
    };
    const Case cases[] = {
        {0.0f, 0, 0}, {0.2f, 0, 0}, {0.4f, -0.05f, -10}, {0.6f, -0.1f, -20}, {1.0f, -0.1f, -20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Vector3 p;
        Quaternion q;
        curve.Sample(c.t, p, q);
        EXPECT_NEAR(p.z, c.z, 1e-6f);
        // Compares by the signed difference from 0, so a pitch given as 350 counts as -10.
        EXPECT_NEAR(math::DeltaAngle(0, math::ToEuler(q).x), c.pitch, 1e-3f);
    }
    // Starts away from zero to show that an empty curve writes a zero position and does not leave
    // the argument untouched.
    Vector3 p{1, 1, 1};
    Quaternion q;
    TransformCurve().Sample(0.5f, p, q);
    EXPECT_EQ(p, Vector3(0, 0, 0));
}

// The kept angles and the cursor change nothing: every sample, in any order
// of times with one cursor, is exactly the interpolation of its two keys,
// including a pair taken the short way round and a pair too close to turn.
TEST(TransformCurveTest, ACursorAndKeptAnglesGiveExactlyTheInterpolationOfTheKeys) {
    TransformCurve curve;
    curve.AddKey(0.0f, {0, 0, 0}, {10, 0, 0})
        .AddKey(0.25f, {0, 0.1f, 0}, {10, 200, 3})  // the long way from the key before
        .AddKey(0.5f, {0, 0, 0}, {10, 200, 3.0001f})
        .AddKey(0.75f, {0.2f, 0, 0}, {-40, 90, 0})
        .AddKey(1.0f, {0, 0, 0}, {10, 0, 0});
    const auto& keys = curve.Keys();
    // One cursor serves all the samples, and the times jump back as well as forward, so a cursor
    // left too far ahead must find its way back.
    std::size_t cursor = 0;
    for (const float t : {0.1f, 0.3f, 0.35f, 0.8f, 0.2f, 0.99f, 0.5f, 0.6f, 0.01f, 0.7f, 0.1f}) {
        SCOPED_TRACE(t);
        // Finds the pair of keys afresh, without the cursor. A time equal to a key's belongs to
        // the pair that starts there, so 0.5 gives 2. The search needs no bound because all the
        // times lie below the last key's 1.0.
        std::size_t i = 0;
        while (t >= keys[i + 1].time) ++i;
        const float u = (t - keys[i].time) / (keys[i + 1].time - keys[i].time);
        Vector3 p;
        Quaternion q;
        curve.Sample(t, p, q, cursor);
        EXPECT_EQ(cursor, i);
        EXPECT_EQ(p, math::Lerp(keys[i].position, keys[i + 1].position, u));
        EXPECT_EQ(q, math::Slerp(keys[i].rotation, keys[i + 1].rotation, u));
    }
}

}  // namespace
}  // namespace animtest

// The mixer's values: dB mapping, snapshot transitions advanced frame by
// frame, blends, exposed parameters and the reports for bad requests.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio_mixer.h"
#include "platform/core/log.h"

using namespace platform;

namespace {

// Checks the mixer's numbers without rendering any sound. The fixture gives each snapshot test its
// own mixer, already settled at Normal with SE at 0 dB. A timed transition then advances only when
// a test calls Frames, which passes a fixed time step to Update, so the expected levels can be
// worked out by hand. VolumeDb shows what the snapshots give a group, while EffectiveVolumeDb also
// counts the exposed parameters.
TEST(AudioMixerTest, DbToGainIsOneAtZeroAndSilentAtMinus80) {
    struct Case {
        float db;
        float gain;
    };
    const Case cases[] = {
        {0.0f, 1.0f},   {-6.0206f, 0.5f}, {-20.0f, 0.1f}, {-40.0f, 0.01f}, {-79.0f, 1.122e-4f},
        {-80.0f, 0.0f}, {-200.0f, 0.0f},  {NAN, 0.0f},    {6.0206f, 2.0f}, {100.0f, 10.0f},  // +20 dB at most
    };
    // The tolerance is 0.1% of the gain plus a small floor for the cases that expect 0. At -79 dB
    // it is about 2.1e-7, so a result of 0 there would fail: silence must not begin before -80.
    for (const Case& c : cases)
        EXPECT_NEAR(AudioMixer::DbToGain(c.db), c.gain, c.gain * 1e-3f + 1e-7f) << c.db << " dB";
}

// A mixer with an SE group below Master and two snapshots.
class SnapshotTest : public ::testing::Test {
protected:
    SnapshotTest() : se(mixer.AddGroup("SE")) {
        normal.Set(se, 0.0f);
        pinch.Set(se, -40.0f, 1000.0f);
        mixer.TransitionTo(normal, 0.0f);
    }
    // The default step of 0.25 is exact in binary, so four frames add up to exactly one second.
    void Frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i)
            mixer.Update(dt);
    }
    // Must stay the first member: the references below are initialised in declaration order and
    // each one calls into the mixer.
    AudioMixer mixer;
    AudioMixerGroup& se;
    AudioMixerSnapshot& normal = mixer.AddSnapshot("Normal");
    AudioMixerSnapshot& pinch = mixer.AddSnapshot("Pinch");
};

TEST_F(SnapshotTest, TransitionMovesFrameByFrameInDbAndOctaves) {
    mixer.TransitionTo(pinch, 1.0f);
    EXPECT_FLOAT_EQ(se.VolumeDb(), 0.0f) << "nothing moves before the first frame";
    Frames(1);
    EXPECT_NEAR(se.VolumeDb(), -10.0f, 1e-4f);
    Frames(1);
    EXPECT_NEAR(se.VolumeDb(), -20.0f, 1e-4f);
    // Halfway in octaves between 22 kHz and 1 kHz is their geometric mean.
    EXPECT_NEAR(se.CutoffHz(), std::sqrt(22000.0f * 1000.0f), 1.0f);
    // Runs to 1.25 s, past the end of the transition, so the values must stop at the target and
    // not overshoot.
    Frames(3);
    EXPECT_FLOAT_EQ(se.VolumeDb(), -40.0f);
    EXPECT_NEAR(se.CutoffHz(), 1000.0f, 0.01f);
    EXPECT_FALSE(mixer.IsTransitioning());
}

TEST_F(SnapshotTest, TransitionStartedHalfwayStartsFromWhereTheFirstHadGot) {
    mixer.TransitionTo(pinch, 1.0f);
    Frames(2);  // -20 dB
    mixer.TransitionTo(normal, 2.0f);
    EXPECT_NEAR(se.VolumeDb(), -20.0f, 1e-4f);
    // 0.5 s of 2 s covers a quarter of the 20 dB left: -20 + 5 = -15. Starting from Pinch's full
    // -40 would give -30.
    Frames(2);  // a quarter of the way back
    EXPECT_NEAR(se.VolumeDb(), -15.0f, 1e-4f);
    Frames(6);
    EXPECT_FLOAT_EQ(se.VolumeDb(), 0.0f);
    EXPECT_NEAR(se.CutoffHz(), LowPassFilter::c_OpenCutoffHz, 0.1f);
}

TEST_F(SnapshotTest, ZeroTimeAppliesAtOnceAndWeightsBlend) {
    AudioMixerSnapshot* both[] = {&normal, &pinch};
    // Weights are divided by their sum: (0 - 40) / 2 = -20, where a plain weighted sum would give
    // -40.
    const float equal[] = {1.0f, 1.0f};
    mixer.TransitionToSnapshots(both, equal, 0.0f);
    EXPECT_NEAR(se.VolumeDb(), -20.0f, 1e-4f);
    EXPECT_NEAR(mixer.Master().VolumeDb(), 0.0f, 1e-6f) << "groups a snapshot does not name sit at 0 dB";

    const float onlyPinch[] = {0.0f, 1.0f};  // how the game changes state: 0 for the old, 1 for the new
    // A negative time applies at once, like zero.
    mixer.TransitionToSnapshots(both, onlyPinch, -1.0f);
    EXPECT_FLOAT_EQ(se.VolumeDb(), -40.0f);
}

TEST_F(SnapshotTest, BadTransitionRequestsAreReportedAndChangeNothing) {
    AudioMixer other("Other");
    AudioMixerSnapshot& foreign = other.AddSnapshot("Foreign");
    AudioMixerSnapshot* one[] = {&pinch};
    AudioMixerSnapshot* mixed[] = {&pinch, &foreign};
    const float w1[] = {1.0f};
    const float w2[] = {1.0f, 1.0f};
    const float zero[] = {0.0f};

    Log::SetEchoToStderr(false);
    mixer.TransitionToSnapshots(one, w2, 0.0f);    // lists of different lengths
    mixer.TransitionToSnapshots(mixed, w2, 0.0f);  // a snapshot of another mixer
    mixer.TransitionToSnapshots(one, zero, 0.0f);  // weights sum to 0
    Log::SetEchoToStderr(true);
    EXPECT_FLOAT_EQ(se.VolumeDb(), 0.0f);
    EXPECT_FALSE(mixer.IsTransitioning());

    mixer.TransitionToSnapshots(one, w1, 0.0f);
    EXPECT_FLOAT_EQ(se.VolumeDb(), -40.0f);
}

TEST_F(SnapshotTest, ExposedParametersAddToTheSnapshotAndSurviveTransitions) {
    float db = 123.0f;
    ASSERT_TRUE(mixer.GetFloat("MasterVolume", &db));
    EXPECT_FLOAT_EQ(db, 0.0f);

    EXPECT_TRUE(mixer.SetFloat("MasterVolume", -60.0f));
    ASSERT_TRUE(mixer.GetFloat("MasterVolume", &db));
    EXPECT_FLOAT_EQ(db, -60.0f) << "read back as set, in dB";
    EXPECT_FLOAT_EQ(mixer.Master().EffectiveVolumeDb(), -60.0f);

    mixer.ExposeVolume("SEVolume", se);
    mixer.SetFloat("SEVolume", -50.0f);
    mixer.TransitionTo(pinch, 0.0f);
    EXPECT_FLOAT_EQ(se.VolumeDb(), -40.0f) << "the parameter is not part of the snapshot value";
    EXPECT_FLOAT_EQ(se.EffectiveVolumeDb(), AudioMixer::c_SilentDb) << "-40 + -50, clamped";
    ASSERT_TRUE(mixer.GetFloat("SEVolume", &db));
    EXPECT_FLOAT_EQ(db, -50.0f);

    // A marker value, to show that a failed GetFloat leaves the caller's variable untouched.
    db = 7.0f;
    EXPECT_FALSE(mixer.SetFloat("NoSuchParameter", -10.0f));
    EXPECT_FALSE(mixer.GetFloat("NoSuchParameter", &db));
    EXPECT_FLOAT_EQ(db, 7.0f);
}

}  // namespace

// The game mixer as heard: a fresh mixer is in Normal, Battle brings enemies
// and weapons forward, Pinch muffles the mix with a low-pass and quietens
// the environment, and the player's stored volumes are heard a frame after
// they change.
#include "game/scenes/mixer_content.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/volume_preferences.h"
#include "platform/core/engine.h"
#include "platform/data/stored_settings.h"

using namespace platform;
using Group = MixerContent::Group;

namespace {

// Shared by the clip and the output, so a tone is rendered at its own rate. Counts in frames turn
// into time with it: 4800 frames are a tenth of a second.
constexpr int c_Rate = 48000;

// Fills c_Rate samples with a sine of peak 0.5. Heard renders 7200 frames, well short of the 48000
// samples made here.
AudioClipPtr Tone(float hz) {
    std::vector<float> s(c_Rate);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / c_Rate);
    return AudioClip::Create("tone", c_Rate, std::move(s));
}

class MixerContentTest : public ::testing::Test {
protected:
    // The builder lambda is what sets content and sourceObject. The tests dereference both without
    // a check, so the scene must be built before SetUp returns.
    void SetUp() override {
        engine.RegisterScene("s", [this](Scene& s) {
            content = &s.CreateObject("Mixer").AddComponent<MixerContent>();
            sourceObject = &s.CreateObject("Source");
        });
        engine.StartScene("s");
    }
    // RMS of the left channel of a tone played through `group` under `snapshot`,
    // after the filter has settled.
    float Heard(Group group, float hz, AudioMixerSnapshot& snapshot) {
        // The length of 0 asks for no blend, so the measurement isn't taken halfway between two
        // snapshots.
        content->Mixer().TransitionTo(snapshot, 0.0f);
        auto& source = sourceObject->AddComponent<AudioSource>();
        source.SetClip(Tone(hz));
        source.SetOutputGroup(&content->GetGroup(group));
        source.Play();
        // Two interleaved floats per frame, hence 9600 floats for 4800 frames and the index 2 * i
        // for the left channel.
        std::vector<float> out(2 * 4800);
        // These 2400 frames are thrown away: the next call writes over them from the start of the
        // buffer. They give the filter its time to settle.
        output.Render(out.data(), 2400);
        output.Render(out.data(), 4800);
        double sum = 0;
        for (int i = 0; i < 4800; ++i)
            sum += static_cast<double>(out[2 * i]) * out[2 * i];
        // The source goes before the next measurement, since sourceObject is shared and a tone
        // still playing would add to the next sum. The step gives the engine a frame to act on the
        // removal.
        engine.ActiveScene()->Destroy(source);
        engine.Step(1.0 / 60.0);
        return static_cast<float>(std::sqrt(sum / 4800));
    }
    // Amplitude ratio to decibels: 2 gives about 6, 0.5 about -6. A ratio of 0 gives minus
    // infinity, so the silence check compares the level itself.
    static float Db(float ratio) { return 20.0f * std::log10(ratio); }

    Engine engine;
    AudioOutput output{c_Rate};
    MixerContent* content = nullptr;
    SceneObject* sourceObject = nullptr;
};

TEST_F(MixerContentTest, GroupsHangBelowMasterAndAFreshMixerIsInNormal) {
    // The index i picks both the group here and its entry in NormalLevels().groups, so this order
    // has to follow that one.
    const Group groups[] = {Group::BGM, Group::SE, Group::Enemy, Group::Weapon, Group::Environment};
    EXPECT_EQ(content->Effects().Parent(), &content->Mixer().Master());
    for (int i = 0; i < MixerContent::c_GroupCount; ++i) {
        AudioMixerGroup& g = content->GetGroup(groups[i]);
        EXPECT_EQ(g.Parent(), groups[i] == Group::BGM ? &content->Mixer().Master() : &content->Effects());
        EXPECT_EQ(content->Mixer().FindGroup(MixerContent::GroupName(groups[i])), &g);
        EXPECT_FLOAT_EQ(g.VolumeDb(), MixerContent::NormalLevels().groups[i].volumeDb);
    }
    EXPECT_FALSE(content->Mixer().IsTransitioning());
    // Starts away from the expected 0, so a GetFloat that reports success without writing a value
    // is still caught.
    float db = 1.0f;
    ASSERT_TRUE(content->Mixer().GetFloat("MasterVolume", &db));
    EXPECT_EQ(db, 0.0f);
}

TEST_F(MixerContentTest, SnapshotsSoundAsTheyShould) {
    const float low = 220.0f, high = 6000.0f;
    // Tone and source are the same in both measurements and cancel out in the ratio, which leaves
    // the snapshot's effect. 3 dB is about 1.41 times the amplitude.
    const float enemyNormal = Heard(Group::Enemy, low, content->Normal());
    const float enemyBattle = Heard(Group::Enemy, low, content->Battle());
    const float weaponNormal = Heard(Group::Weapon, low, content->Normal());
    const float weaponBattle = Heard(Group::Weapon, low, content->Battle());
    EXPECT_GT(Db(enemyBattle / enemyNormal), 3.0f) << "enemies come forward in battle";
    EXPECT_GT(Db(weaponBattle / weaponNormal), 3.0f) << "weapons come forward in battle";

    // Pinch: highs through any group are muffled, lows of the fight stay.
    const float enemyHighBattle = Heard(Group::Enemy, high, content->Battle());
    // Pinch is held against Battle, not Normal. At 6000 Hz the level must fall below about a
    // quarter (-12 dB), while at 220 Hz it must keep more than about 0.63 (-4 dB).
    const float enemyHighPinch = Heard(Group::Enemy, high, content->Pinch());
    const float enemyLowPinch = Heard(Group::Enemy, low, content->Pinch());
    EXPECT_LT(Db(enemyHighPinch / enemyHighBattle), -12.0f);
    EXPECT_GT(Db(enemyLowPinch / enemyBattle), -4.0f);

    const float envBattle = Heard(Group::Environment, low, content->Battle());
    const float envPinch = Heard(Group::Environment, low, content->Pinch());
    EXPECT_LT(Db(envPinch / envBattle), -6.0f) << "the environment falls back in a pinch";
}

TEST_F(MixerContentTest, ThePlayersVolumesAreHeardTheFrameAfterTheyChange) {
    using Channel = VolumePreferences::Channel;
    // The expected level follows the square of the percentage: 30 % gives 0.09, and 20 *
    // log10(0.09) is -20.9 dB. Rows with 0 dB check that a channel leaves the other groups alone.
    struct Case {
        Channel channel;
        int percent;
        Group group;
        float expectedDb;  // against the same tone at 100 %
    };
    const Case cases[] = {
        {Channel::Music, 50, Group::BGM, -12.04f},     // (50 %)^2
        {Channel::Music, 50, Group::Weapon, 0.0f},     // effects untouched
        {Channel::Effects, 30, Group::Enemy, -20.9f},  // every effect group
        {Channel::Effects, 30, Group::SE, -20.9f},
        {Channel::Effects, 30, Group::BGM, 0.0f},
        {Channel::Master, 70, Group::BGM, -6.2f},
        {Channel::Master, 70, Group::Environment, -6.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << VolumePreferences::Key(c.channel) << " " << c.percent << " "
                                        << MixerContent::GroupName(c.group));
        // Drops the volume set by the case before. The step lets the mixer take up the defaults
        // before the reference level is measured.
        StoredSettings::Get().ResetInMemory();
        engine.Step(1.0 / 60.0);
        const float full = Heard(c.group, 440.0f, content->Normal());
        VolumePreferences::Set(c.channel, c.percent);
        engine.Step(1.0 / 60.0);
        EXPECT_NEAR(Db(Heard(c.group, 440.0f, content->Normal()) / full), c.expectedDb, 0.3f);
    }
    // Zero is silence.
    VolumePreferences::Set(Channel::Master, 0);
    engine.Step(1.0 / 60.0);
    EXPECT_EQ(Heard(Group::Weapon, 440.0f, content->Normal()), 0.0f);
    // The settings are reached through a static accessor and not held by the fixture, so the zero
    // volume is cleared here for whatever runs next.
    StoredSettings::Get().ResetInMemory();
}

}  // namespace

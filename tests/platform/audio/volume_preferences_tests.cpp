// The player's volumes: stored under their own keys, stepped and read within
// 0..100, and turned into gains that fall to true silence at 0.
#include <gtest/gtest.h>

#include "platform/audio/volume_preferences.h"
#include "platform/data/stored_settings.h"

using namespace platform;
using Channel = VolumePreferences::Channel;

TEST(VolumePreferencesTest, EachChannelStepsWithinItsBoundsUnderItsOwnKey) {
    StoredSettings::Get().ResetInMemory();
    for (const Channel channel : {Channel::Master, Channel::Music, Channel::Effects}) {
        EXPECT_EQ(VolumePreferences::Percent(channel), 100);
        EXPECT_EQ(VolumePreferences::Step(channel, -3), 70);
        EXPECT_EQ(StoredSettings::Get().GetInt(VolumePreferences::Key(channel), -1), 70);
        EXPECT_EQ(VolumePreferences::Step(channel, 20), 100);
        EXPECT_EQ(VolumePreferences::Step(channel, -20), 0);
        // A hand-edited value out of range is read within it.
        StoredSettings::Get().SetInt(VolumePreferences::Key(channel), 9000);
        EXPECT_EQ(VolumePreferences::Percent(channel), 100);
        StoredSettings::Get().SetInt(VolumePreferences::Key(channel), -5);
        EXPECT_EQ(VolumePreferences::Percent(channel), 0);
    }
    EXPECT_NE(VolumePreferences::Key(Channel::Music), VolumePreferences::Key(Channel::Effects));
    StoredSettings::Get().ResetInMemory();
}

TEST(VolumePreferencesTest, GainsRiseFromSilenceToTheMixAsMade) {
    EXPECT_EQ(VolumePreferences::GainOf(0), 0.0f);
    EXPECT_EQ(VolumePreferences::GainOf(100), 1.0f);
    EXPECT_FLOAT_EQ(VolumePreferences::GainOf(50), 0.25f);
    float last = -1.0f;
    for (int p = 0; p <= 100; p += VolumePreferences::c_Step) {
        EXPECT_GT(VolumePreferences::GainOf(p), last);
        last = VolumePreferences::GainOf(p);
    }
}

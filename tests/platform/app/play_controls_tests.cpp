// The run's own controls: a pause silences every mixer and gives each its
// volume back, is traced once per change whatever its causes, and the look
// preferences move within their bounds in the stored settings.
#include <gtest/gtest.h>

#include <vector>

#include "platform/app/play_controls.h"
#include "platform/app/trace.h"
#include "platform/audio/audio_mixer.h"
#include "platform/data/stored_settings.h"
#include "platform/desktop/look_preferences.h"
#include "platform/device/input_queue.h"
#include "platform/device/keyboard.h"

using namespace platform;

namespace {

// The name has to be one that KeyIndex knows, because its result is dereferenced without a check.
int Key(const char* name) {
    return *Keyboard::KeyIndex(name);
}

// Counts the pause events among the kept records, so recording must be on before the first pause.
// Going into a pause and coming out of it are one event each.
int PauseEvents() {
    int n = 0;
    for (const TraceRecord& record : Trace::Records())
        n += record.ev == "pause";
    return n;
}

TEST(PlayControlsTest, PauseSilencesEveryMixerAndGivesEachItsVolumeBack) {
    Trace::SetRecording(true);
    AudioMixer game("Game"), other("Other");
    // A volume other than the starting one tells a real restore from a reset to 0 dB. The other
    // mixer keeps its 0 dB and covers the untouched case.
    game.SetFloat("MasterVolume", -6.5f);
    PlayControls controls;
    controls.SetPaused(PlayControls::PauseReason::Minimised, true);
    // The second cause arrives when the mixers are already silent. If the volumes were saved again
    // here, the silent value would replace -6.5 and the last checks would fail.
    controls.SetPaused(PlayControls::PauseReason::Focus, true);
    float db = 0;
    ASSERT_TRUE(game.GetFloat("MasterVolume", &db));
    EXPECT_EQ(db, AudioMixer::c_SilentDb);
    ASSERT_TRUE(other.GetFloat("MasterVolume", &db));
    EXPECT_EQ(db, AudioMixer::c_SilentDb);
    // Taking away one of two causes must leave the pause in force; it ends with the last cause.
    controls.SetPaused(PlayControls::PauseReason::Minimised, false);
    EXPECT_TRUE(controls.IsPaused()) << "the focus is still away";
    controls.SetPaused(PlayControls::PauseReason::Focus, false);
    EXPECT_FALSE(controls.IsPaused());
    game.GetFloat("MasterVolume", &db);
    EXPECT_EQ(db, -6.5f);
    other.GetFloat("MasterVolume", &db);
    EXPECT_EQ(db, 0.0f);
    EXPECT_EQ(PauseEvents(), 2) << "two causes, one pause";
    Trace::SetRecording(false);
}

TEST(PlayControlsTest, LookPreferenceKeysStayWithinTheirBounds) {
    // The settings are shared by the whole process, so they are cleared before the test to get the
    // defaults and again at its end for the tests that follow.
    StoredSettings::Get().ResetInMemory();
    PlayControls controls;
    EXPECT_EQ(LookPreferences::Sensitivity(), LookPreferences::c_DefaultSensitivity);
    EXPECT_TRUE(controls.PressKey(Key("F10")));
    // The fallback of 0 cannot be mistaken for the result, so 110 proves that the key press wrote
    // the setting.
    EXPECT_EQ(StoredSettings::Get().GetInt(LookPreferences::c_SensitivityKey, 0), 110);
    // Thirty steps down from 110 run into the lower bound, and the presses after that must leave
    // the value exactly there.
    for (int i = 0; i < 30; ++i)
        controls.PressKey(Key("F9"));
    EXPECT_EQ(LookPreferences::Sensitivity(), LookPreferences::c_MinSensitivity);
    // A hand-edited value out of range is read within it.
    StoredSettings::Get().SetInt(LookPreferences::c_SensitivityKey, 100000);
    EXPECT_EQ(LookPreferences::Sensitivity(), LookPreferences::c_MaxSensitivity);
    EXPECT_FALSE(LookPreferences::InvertY());
    EXPECT_TRUE(controls.PressKey(Key("F8")));
    EXPECT_TRUE(LookPreferences::InvertY());
    EXPECT_EQ(StoredSettings::Get().GetInt(LookPreferences::c_InvertYKey, 0), 1);
    // False means that the controls have no use for the key, which leaves it to the game.
    EXPECT_FALSE(controls.PressKey(Key("C")));
    StoredSettings::Get().ResetInMemory();
}

TEST(PlayControlsTest, APlayersKeyGoesToTheGameOnlyWhilePlaying) {
    StoredSettings::Get().ResetInMemory();
    PlayControls controls;
    InputQueue game;
    // Reads the keys that wait in the queue. Nothing in this test runs a frame to take them out,
    // so each check sees all keys since the start, and the last one still expects the single C
    // from the beginning.
    const auto keysForTheGame = [&game] {
        std::vector<int> keys;
        for (const InputQueue::Entry& entry : game.Pending())
            if (entry.kind == InputQueue::Kind::Key) keys.push_back(entry.value);
        return keys;
    };
    controls.PressPlayerKey(Key("C"), game);
    controls.PressPlayerKey(Key("F8"), game);
    EXPECT_EQ(keysForTheGame(), std::vector<int>{Key("C")}) << "the controls' own keys stay with them";
    controls.PressPlayerKey(Key("P"), game);
    EXPECT_TRUE(controls.IsPaused());
    // This C falls between the two presses of P. Had it only been held back during the pause, the
    // list would show a second C after the game goes on.
    controls.PressPlayerKey(Key("C"), game);
    controls.PressPlayerKey(Key("P"), game);
    EXPECT_FALSE(controls.IsPaused());
    EXPECT_EQ(keysForTheGame(), std::vector<int>{Key("C")}) << "a key pressed while paused is dropped";
    StoredSettings::Get().ResetInMemory();
}

}  // namespace

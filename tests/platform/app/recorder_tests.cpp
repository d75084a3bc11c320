// The recording: what a frame saw comes back from the file exactly, so a
// replay turns the head through the same numbers, and the pause and the
// keys that act between frames land between the same frames.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/app/gaze_look.h"
#include "platform/app/play_controls.h"
#include "platform/app/recorder.h"
#include "platform/app/recording_header.h"
#include "platform/app/script.h"
#include "platform/app/script_runner.h"
#include "platform/device/input_queue.h"
#include "platform/device/keyboard.h"
#include "platform/device/tracked_devices.h"

using namespace platform;

namespace {

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        path =
            std::filesystem::temp_directory_path() / ("recorder_test_" + std::to_string(::getpid()) + ".es");
        GazeLook::Get().Release();
        TrackedDevices::Reset();
    }
    void TearDown() override {
        std::filesystem::remove(path);
        GazeLook::Get().Release();
        TrackedDevices::Reset();
    }
    std::string Text() const {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path path;
};

TEST_F(RecorderTest, AnglesAndFrameTimesReadBackToTheSameBits) {
    // Numbers that a fixed number of decimals would round: the replay must
    // see the very floats and doubles that the recorded frames saw.
    const GazeLook::Angles head{0.1f + 0.2f, -84.99999f, 1e-7f};
    const GazeLook::Angles hand{-179.99998f, 33.333332f, 0.0f};
    const double dt = 1.0 / 59.94;
    {
        RunOutput output("--record", "the recording", path.string());
        std::string error;
        ASSERT_TRUE(output.Open(error)) << error;
        Recorder recorder;
        recorder.Attach(output);
        recorder.WriteHeader({"9.9", 42, SystemLanguage::Language::Japanese, {{"ProgressLevel", 3}}});
        InputQueue queue;
        GazeLook::Get().HoldHead(head);
        TrackedDevices::SetController(ActiveController::LeftHand);
        GazeLook::Get().HoldHand(ActiveController::LeftHand, hand);
        queue.PushDown();
        queue.PushSwipe(InputQueue::Swipe::Left);
        queue.PushKey(*Keyboard::KeyIndex("C"));
        recorder.BeginFrame(dt, queue);
    }
    const std::string text = Text();
    EXPECT_EQ(text.rfind("# recording of elevator-siege 9.9: seed 42, language ja\n", 0), 0u) << text;
    EXPECT_NE(text.find("# {\"ProgressLevel\": 3}\n"), std::string::npos) << text;

    GazeLook::Get().Release();
    TrackedDevices::Reset();
    const Script script = Script::Load(path.string());
    InputQueue input;
    ScriptRunner runner(script, input);
    ASSERT_EQ(runner.Advance(), ScriptRunner::State::NeedsFrame);
    ASSERT_TRUE(GazeLook::Get().HeldHead());
    EXPECT_EQ(*GazeLook::Get().HeldHead(), head);
    ASSERT_TRUE(GazeLook::Get().HeldHand(ActiveController::LeftHand));
    EXPECT_EQ(*GazeLook::Get().HeldHand(ActiveController::LeftHand), hand);
    EXPECT_EQ(TrackedDevices::Controller(), ActiveController::LeftHand);
    ASSERT_TRUE(runner.FrameTime());
    EXPECT_EQ(*runner.FrameTime(), dt);
    ASSERT_EQ(input.Pending().size(), 3u);
    EXPECT_EQ(input.Pending()[0].kind, InputQueue::Kind::TouchpadDown);
    EXPECT_EQ(input.Pending()[1].value, static_cast<int>(InputQueue::Swipe::Left));
    EXPECT_EQ(input.Pending()[2].value, *Keyboard::KeyIndex("C"));
}

TEST_F(RecorderTest, OnlyChangesAreWrittenAndEveryFrameIsMarked) {
    {
        RunOutput output("--record", "the recording", path.string());
        std::string error;
        ASSERT_TRUE(output.Open(error)) << error;
        Recorder recorder;
        recorder.Attach(output);
        InputQueue queue;
        recorder.BeginFrame(0.02, queue);
        recorder.BeginFrame(0.02, queue);  // nothing new
        GazeLook::Get().LookAt(PathPattern("**/Floor Button/Head"));
        recorder.BeginFrame(0.025, queue);
        GazeLook::Get().LookAt(PathPattern("**/Floor Button/Head"));  // the same look again
        recorder.BeginFrame(0.025, queue);
        GazeLook::Get().HoldHead({5, 6, 0});  // ends the look
        recorder.BeginFrame(0.025, queue);
        GazeLook::Get().LookAtNothing();
        recorder.BeginFrame(0.025, queue);
    }
    EXPECT_EQ(Text(),
              "dt 0.02\nframes 1\n"
              "frames 1\n"
              "dt 0.025\nlook \"**/Floor Button/Head\"\nframes 1\n"
              "frames 1\n"
              "head 5 6 0\nframes 1\n"
              "look none\nframes 1\n");
    // What was written reads back as a script.
    EXPECT_EQ(Script::Load(path.string()).Size(), 11u);
}

TEST_F(RecorderTest, PausesAreWrittenAsThePauseKeyAndReplayToTheSameState) {
    PlayControls controls;
    {
        RunOutput output("--record", "the recording", path.string());
        std::string error;
        ASSERT_TRUE(output.Open(error)) << error;
        Recorder recorder;
        recorder.Attach(output);
        controls.SetRecorder(&recorder);
        InputQueue queue;
        recorder.BeginFrame(0.02, queue);
        // The window loses the focus, the player presses P while away, the
        // focus comes back (still paused by the key), P again: two changes.
        controls.SetPaused(PlayControls::PauseReason::Focus, true);
        EXPECT_TRUE(controls.PressKey(*Keyboard::KeyIndex("P")));
        controls.SetPaused(PlayControls::PauseReason::Focus, false);
        EXPECT_TRUE(controls.IsPaused());
        controls.PressKey(*Keyboard::KeyIndex("P"));
        EXPECT_FALSE(controls.IsPaused());
        EXPECT_FALSE(controls.PressKey(*Keyboard::KeyIndex("C")));  // the game's
        recorder.BeginFrame(0.02, queue);
        controls.SetRecorder(nullptr);
    }
    EXPECT_EQ(Text(), "dt 0.02\nframes 1\nkey P\nkey P\nframes 1\n");

    // Replayed with the controls, the pause key pauses and goes on between
    // the same two frames.
    const Script script = Script::Load(path.string());
    InputQueue input;
    PlayControls replay;
    ScriptRunner runner(script, input);
    runner.SetControls(&replay);
    ASSERT_EQ(runner.Advance(), ScriptRunner::State::NeedsFrame);
    EXPECT_FALSE(replay.IsPaused());
    ASSERT_EQ(runner.Advance(), ScriptRunner::State::NeedsFrame);
    EXPECT_FALSE(replay.IsPaused());
    EXPECT_TRUE(input.Pending().empty()) << "the pause key reached the game's keyboard";
}

TEST_F(RecorderTest, AFailedWriteStopsTheRecordingOnceAndMarksTheOutput) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    RunOutput output("--record", "the recording", "/dev/full");
    std::string error;
    ASSERT_TRUE(output.Open(error)) << error;
    EXPECT_TRUE(output.IsStream());
    Recorder recorder;
    recorder.Attach(output);
    InputQueue queue;
    recorder.BeginFrame(0.02, queue);
    EXPECT_FALSE(recorder.IsOpen());
    EXPECT_EQ(output.Error(), ENOSPC);
    recorder.BeginFrame(0.02, queue);  // nothing more is tried
    EXPECT_EQ(recorder.Frames(), 1u);
}

TEST(RecordingHeaderTest, ReadsBackWhatItWritesAndNothingFromAHeaderItCannotRead) {
    const RecordingHeader header{"2.0-rc1",
                                 18446744073709551615u,
                                 SystemLanguage::Language::Japanese,
                                 {{"ProgressLevel", 4}, {"Key \"with\" quotes", -7}}};
    const std::optional<RecordingHeader> read = RecordingHeader::Read(header.Text());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, header.version);
    EXPECT_EQ(read->seed, header.seed);
    EXPECT_EQ(read->language, header.language);
    EXPECT_EQ(read->settings, header.settings);
    EXPECT_EQ(read->Differences(header), "");

    const std::string text = header.Text();
    const std::string first = text.substr(0, text.find('\n') + 1);
    for (const std::string& broken : std::vector<std::string>{
             first, text.substr(first.size()), "# recording of elevator-siege 1: seed x, language en\n# {}\n",
             "# recording of elevator-siege 1: seed 1, language fr\n# {}\n",
             "# recording of elevator-siege 1: seed 1, language en\n# {\"a\": \n"})
        EXPECT_FALSE(RecordingHeader::Read(broken)) << broken;
}

}  // namespace

// The sequencer and its score: patterns compile to the notes they say, bad
// data names its file and entry, a cue asked for comes in on the next beat
// (at the same game time whether or not anything is rendered), a stinger
// ends, layers follow the controls, and playing allocates nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/audio_output.h"
#include "platform/audio/music_player.h"
#include "platform/audio/music_score.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/data/data_error.h"
#include "tests/support/alloc_counter.h"

using namespace platform;

namespace {

constexpr const char* c_Instruments = R"({"instruments": [
  {"name": "tone", "wave": "sine", "attack": 0.001, "decay": 0.1, "sustain": 1, "release": 0.01, "gain": 0.5},
  {"name": "hit", "wave": "noise", "filter": "highpass", "cutoff": 5000, "decay": 0.05, "sustain": 0, "note": "C6"}
]})";

// Cue "a" at 120 beats a minute (a beat is 0.5 s, a step 0.125 s), "b" at
// 100, "sting" once, 1 bar at 240 (a bar is 1 s).
constexpr const char* c_Score = R"({"tempo": 120, "controls": ["intensity", "health"], "cues": [
  {"name": "a", "bars": 1, "layers": [{"name": "t", "instrument": "tone", "pattern": "A3 -*15"}]},
  {"name": "b", "tempo": 100, "bars": 2, "fade_beats": 1, "layers": [
    {"name": "t", "instrument": "tone", "pattern": "C4 - . x"},
    {"name": "drums", "instrument": "hit", "pattern": "x x x x",
     "follow": [{"control": "intensity", "from": 0.2, "to": 0.6}, {"control": "health", "from": 0.3, "to": 0.7}]}]},
  {"name": "sting", "tempo": 240, "bars": 1, "loop": false, "fade_beats": 0,
   "layers": [{"name": "t", "instrument": "tone", "pattern": "E4 -*15"}]}
]})";

std::shared_ptr<const MusicScore> Parse(const std::string& instruments, const std::string& score) {
    return MusicScore::Parse("audio/instruments", instruments, "audio/score", score);
}

TEST(MusicScoreTest, PatternsCompileToTheirNotes) {
    const auto score = Parse(c_Instruments, R"({"tempo": 90, "controls": [], "cues": [
      {"name": "c", "bars": 1, "layers": [
        {"name": "l", "instrument": "tone", "transpose": 12,
         "pattern": "A2+C3 - . | x*2 Bb1! C#-1? -*2 ."}]}]})");
    const MusicScore::Layer& layer = score->cues[0].layers[0];
    EXPECT_EQ(layer.patternSteps, 10);
    struct Note {
        int step, length, note;
        float velocity;
    };
    // A hit plays the instrument's own note, untransposed.
    const Note expected[] = {{0, 2, 57, 0.8f}, {0, 2, 60, 0.8f}, {3, 1, 60, 0.8f},
                             {4, 1, 60, 0.8f}, {5, 1, 46, 1.0f}, {6, 3, 13, 0.5f}};
    ASSERT_EQ(layer.events.size(), std::size(expected));
    for (std::size_t i = 0; i < layer.events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layer.events[i].step, expected[i].step);
        EXPECT_EQ(layer.events[i].length, expected[i].length);
        EXPECT_EQ(layer.events[i].note, expected[i].note);
        EXPECT_FLOAT_EQ(layer.events[i].velocity, expected[i].velocity);
    }
    EXPECT_EQ(score->cues[0].Steps(), 16);
    EXPECT_EQ(ParseNoteName("C4"), 60);
    EXPECT_EQ(ParseNoteName("G9"), 127);
    EXPECT_EQ(ParseNoteName("G#9"), -1);
}

TEST(MusicScoreTest, BadDataNamesTheFileAndTheEntry) {
    const std::string good = c_Score;
    struct Case {
        std::string instruments, score, expected;
    };
    const auto cue = [](const std::string& layers, const std::string& extra = "") {
        return R"({"tempo": 120, "controls": ["intensity"], "cues": [{"name": "c", "bars": 1)" + extra +
               R"(, "layers": [)" + layers + "]}]}";
    };
    const Case cases[] = {
        {R"({"instruments": [{"name": "x", "wave": "organ"}]})", good,
         R"(audio/instruments: instruments[0].wave: "organ" is not a wave)"},
        {R"({"instruments": [{"name": "x"}, {"name": "x"}]})", good,
         R"(audio/instruments: instruments[1].name: "x" is named twice)"},
        {R"({"instruments": [{"name": "x", "resonance": 1.5}]})", good,
         "audio/instruments: instruments[0].resonance: 1.5 is not from 0 to 0.95"},
        {R"({"instruments": [{"name": "x", "note": "H2"}]})", good,
         R"(instruments[0].note: "H2" is not a note)"},
        {c_Instruments, cue(R"({"instrument": "tone", "pattern": "C4 H2"})"),
         R"(audio/score: cues[0].layers[0].pattern: token 2 "H2" is not a note)"},
        {c_Instruments, cue(R"({"instrument": "tone", "pattern": "- C4"})"),
         R"(cues[0].layers[0].pattern: token 1 "-" holds nothing)"},
        {c_Instruments, cue(R"({"instrument": "tone", "pattern": "C4*0"})"),
         R"(token 1 "C4*0" repeats its step other than 1 to 256 times)"},
        {c_Instruments, cue(R"({"instrument": "tone", "pattern": "| |"})"),
         "cues[0].layers[0].pattern: the pattern has no steps"},
        {c_Instruments, cue(R"({"instrument": "flute", "pattern": "C4"})"),
         R"(cues[0].layers[0].instrument: "flute" is not an instrument of audio/instruments)"},
        {c_Instruments, cue(R"({"instrument": "tone", "pattern": "C4", "follow": [{"control": "fear"}]})"),
         R"(cues[0].layers[0].follow[0].control: "fear" is not one of the score's controls)"},
        {c_Instruments, cue(R"({"instrument": "tone", "pattern": "C4"})", R"(, "tempo": 500)"),
         "audio/score: cues[0].tempo: 500 is not from 30 to 300"},
        {c_Instruments, R"({"tempo": 120, "cues": [{"name": "c", "bars": 1, "layers": []}]})",
         "audio/score: cues[0].layers: a cue needs a layer"},
        {c_Instruments, R"({"tempo": 120, "cues": [{"name": "c", "bars": "two"}]})",
         "audio/score: cues[0].bars: expected"},
        {c_Instruments, "{\"tempo\": 120,\n \"cues\": [", "audio/score: line 2"},
    };
    for (const Case& c : cases) {
        try {
            Parse(c.instruments, c.score);
            ADD_FAILURE() << "accepted; expected: " << c.expected;
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
                << e.what() << "\n  expected: " << c.expected;
        }
    }
}

// A scene with one music player and an output that renders it (or none).
class MusicPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.RegisterScene("s", [this](Scene& scene) {
            player = &scene.CreateObject("Music").AddComponent<MusicPlayer>();
            player->SetScore(Parse(c_Instruments, c_Score));
        });
        engine.StartScene("s");
        MusicPlayer::CueStarted.Subscribe<&MusicPlayerTest::OnCue>(this);
        started.reserve(16);
    }
    void TearDown() override { MusicPlayer::CueStarted.Unsubscribe<&MusicPlayerTest::OnCue>(this); }
    // A fresh scene, its player silent.
    void Restart() {
        engine.StartScene("s");
        seconds = 0;
        started.clear();
    }
    void OnCue(MusicPlayer&, std::string_view cue) { started.push_back({std::string(cue), seconds}); }

    // Frames of 1/60 s: rendered through an output, or only advanced.
    void Run(double forSeconds, bool render) {
        for (double end = seconds + forSeconds - 1e-9; seconds < end; seconds += 1.0 / 60.0) {
            if (render)
                output.RenderSeconds(1.0 / 60.0);
            else
                player->Advance(1.0 / 60.0);
        }
    }
    float Rms(double forSeconds) {
        double sum = 0;
        std::size_t count = 0;
        std::vector<float> block(2 * 480);
        for (double t = 0; t < forSeconds; t += 0.01) {
            output.Render(block.data(), 480);
            for (float v : block)
                sum += static_cast<double>(v) * v;
            count += block.size();
        }
        return static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
    }

    struct Started {
        std::string cue;
        double at;
    };
    Engine engine;
    MusicPlayer* player = nullptr;
    AudioOutput output;
    double seconds = 0;
    std::vector<Started> started;
};

TEST_F(MusicPlayerTest, ACueComesInOnTheNextBeatRenderedOrNot) {
    for (const bool render : {true, false}) {
        SCOPED_TRACE(render ? "rendered" : "advanced only");
        Restart();
        player->Play("a");  // nothing plays: at once
        Run(0.3, render);
        player->Play("b");  // a's next beat is at 0.5 s
        player->Play("b");  // asking again changes nothing
        Run(0.7, render);
        EXPECT_EQ(player->SoundingCue(), "b");
        player->Play("sting");  // b's beats fall every 0.6 s from 0.5 s: the next at 1.1 s
        Run(1.5, render);
        EXPECT_TRUE(player->Finished()) << "a stinger of one second has played out";
        player->Play("a");  // after a stinger has ended: at once
        Run(0.1, render);
        ASSERT_EQ(started.size(), 4u);
        const Started expected[] = {{"a", 0.0}, {"b", 0.5}, {"sting", 1.1}, {"a", 2.5}};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(started[i].cue, expected[i].cue);
            EXPECT_NEAR(started[i].at, expected[i].at, 1.0 / 60.0 + 1e-6) << started[i].cue;
        }
    }
}

TEST_F(MusicPlayerTest, AskingForTheCueThatPlaysCallsOffAChangeThatWaits) {
    player->Play("a");
    Run(0.1, false);
    player->Play("b");
    player->Play("a");
    Run(2.0, false);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(player->SoundingCue(), "a");
    player->Play("nowhere");  // unknown: logged, nothing changes
    EXPECT_EQ(player->CurrentCue(), "a");
}

TEST_F(MusicPlayerTest, LayersRiseWithTheirControlsAndFallWithHealth) {
    // Only the drum layer of b plays once the tone is muted out: measure it
    // through the cue's high-passed noise against the tone's silence.
    player->Play("b");
    struct Case {
        float intensity, health;
        bool heard;
    };
    const Case cases[] = {{0.0f, 1.0f, false}, {1.0f, 1.0f, true}, {1.0f, 0.2f, false}, {0.1f, 0.2f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "intensity " << c.intensity << ", health " << c.health);
        player->SetControl("intensity", c.intensity);
        player->SetControl("health", c.health);
        Rms(3.0);  // the layer reaches its level
        // The tone is a 261 Hz sine and the hits lie above 5 kHz: the second
        // difference of the samples hears the hits and hardly the tone.
        std::vector<float> block(2 * 28800);  // 0.6 s: four steps of b
        output.Render(block.data(), 28800);
        double bright = 0;
        for (std::size_t i = 4; i < block.size(); i += 2)
            bright += std::abs(block[i] - 2 * block[i - 2] + block[i - 4]);
        EXPECT_EQ(bright > 20.0, c.heard) << "summed second difference " << bright;
    }
    EXPECT_FLOAT_EQ(player->Control("health"), 0.2f);
    player->SetControl("intensity", 7.0f);
    EXPECT_FLOAT_EQ(player->Control("intensity"), 1.0f);
}

TEST_F(MusicPlayerTest, PlayingAndChangingCuesAllocatesNothing) {
    ES_SKIP_UNLESS_ALLOCATIONS_COUNTED();
    player->Play("b");
    player->SetControl("intensity", 1.0f);
    player->SetControl("health", 1.0f);
    Run(2.0, true);
    const long before = AllocationCount();
    player->Play("a");
    Run(1.0, true);
    player->Play("sting");
    Run(1.5, true);
    player->Play("b");
    Run(1.0, true);
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_GT(Rms(0.2), 0.01f) << "nothing was heard";
}

}  // namespace

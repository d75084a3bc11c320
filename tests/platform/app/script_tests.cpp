// Scenario scripts: reading and checking, then running against the real frame
// loop (frame counts, input timing, the waitfor cursor and its timeout).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/engine_trace.h"
#include "platform/app/script.h"
#include "platform/app/script_runner.h"
#include "platform/app/trace.h"
#include "platform/app/trace_events.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/data_error.h"
#include "platform/device/input_queue.h"
#include "platform/device/keyboard.h"

using namespace platform;

namespace {

// The events the test component below traces, declared as any module that
// traces declares its own.
[[maybe_unused]] const bool c_TestEventsDeclared = [] {
    // The parser checks the event and field names of a waitfor against these declarations, so they
    // must exist before a test parses a script. The initialiser of this constant sees to that. The
    // fields frame and t are not listed because every event has them.
    TraceEvents::Declare("tick", {"n"});
    TraceEvents::Declare("ping", {"n"});
    return true;
}();

// Gives the message of the DataError, or an empty string when the text parses. Other exceptions
// pass through and fail the test.
std::string ParseError(const std::string& text) {
    try {
        Script::Parse(text, "case.txt");
    } catch (const DataError& e) {
        return e.what();
    }
    return "";
}

TEST(ScriptParseTest, ReadsEveryCommandAndSkipsCommentsAndBlankLines) {
    const Script script = Script::Parse(
        "# a scenario\n"
        "\n"
        "wait 1.5\n"
        "frames 3   # trailing comment\n"
        "waitfor text path=**/Zombie#3/Head text=\"Floor 3\" timeout=5\n"
        "down\n"
        "up\n"
        "tap\n"
        "swipe left\n"
        "key c\n"
        "\t quit\r\n",
        "ok.txt");
    ASSERT_EQ(script.Size(), 9u);
    // Read again as they play, the commands keep their lines.
    std::vector<int> lines;
    Script::Reader commands = script.Commands();
    while (const std::unique_ptr<ScriptCommand> command = commands.Next())
        lines.push_back(command->Line());
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST(ScriptParseTest, SplitsWordsWithQuotesAndInWordHashes) {
    std::vector<std::string> words;
    std::string error;
    // A quote may open in the middle of a word, and what follows the closing quote still belongs
    // to that word, so text="a \"b\" c"x becomes text=a "b" cx. A hash inside a word, as in A#1,
    // is kept because object names contain it; one at the start of a word begins a comment.
    ASSERT_TRUE(Script::SplitWords(R"(waitfor text text="a \"b\" c"x path=A#1 # note)", words, error));
    EXPECT_EQ(words, (std::vector<std::string>{"waitfor", "text", "text=a \"b\" cx", "path=A#1"}));
}

TEST(ScriptParseTest, EachBadLineIsNamedWithFileAndLine) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"jump", "unknown command \"jump\""},
        {"wait", "wait needs seconds"},
        {"wait -1", "wait: \"-1\" is not a number"},
        {"wait 1s", "wait: \"1s\""},
        {"wait inf", "wait: \"inf\""},
        // Game time that no run reaches is a mistake, found before the first frame.
        {"wait 1e300", "wait: \"1e300\" is not a number of seconds (0 to 1000000)"},
        {"waitfor tick timeout=1000001",
         "timeout \"1000001\" is not a number of seconds above 0 and at most"},
        {"wait 1 2", "wait takes one argument"},
        {"frames 2.5", "frames: \"2.5\""},
        {"waitfor", "waitfor needs an event name"},
        {"waitfor a=b", "not an event name"},
        {"waitfor tick n", "\"n\" is not FIELD=VALUE"},
        {"waitfor tick =1", "\"=1\" is not FIELD=VALUE"},
        {"waitfor tick timeout=0", "timeout \"0\""},
        {"waitfor tick timeout=soon", "timeout \"soon\""},
        // What no event carries fails here, not at the timeout.
        {"waitfor tock", "waitfor: no event \"tock\" is ever traced"},
        {"waitfor tick m=1", "tick events have no field \"m\" (they have n, frame, t)"},
        {"waitfor flush key=x", "flush events have no field \"key\" (they have frame and t only)"},
        {"waitfor text path=a//b", "waitfor: path \"a//b\" is not a path pattern"},
        {"look //", "look: \"//\" is not a path"},
        {"look a//b", "look: \"a//b\" is not a path: a name between two slashes"},
        {"look a/", "look: \"a/\" is not a path"},
        {"look **/***", "\"***\" is neither a name nor *"},
        {"look **/Zombie*", "\"Zombie*\" is neither a name nor *"},
        {"down now", "down takes no arguments"},
        {"tap 2", "tap takes no arguments"},
        {"quit now", "quit takes no arguments"},
        {"swipe", "swipe needs up, down, left or right"},
        {"swipe sideways", "swipe: \"sideways\""},
        {"key", "key needs a key name"},
        {"key Hyper", "key: \"Hyper\" is not a key name"},
        {"look", "look needs one argument"},
        {"look a b", "look needs one argument"},
        {"remote", "remote needs one of none, right, left"},
        {"remote up", "remote needs one of none, right, left"},
        {"waitfor text text=\"open", "a quote is not closed"},
        {"dt", "dt needs seconds"},
        {"dt 0", "dt: \"0\" is not a frame time"},
        {"dt 0.2", "dt: \"0.2\" is not a frame time"},
        {"dt 0.00009", "dt: \"0.00009\" is not a frame time (seconds, at least 0.0001 and at most 0.1)"},
        {"head 10", "head needs YAW PITCH [ROLL]"},
        {"head 1 2 3 4", "head needs YAW PITCH [ROLL]"},
        {"head 1 nan", "head: \"nan\" is not an angle"},
        {"head 1 2deg", "head: \"2deg\" is not an angle"},
        {"hand 1 2", "hand needs right or left"},
        {"hand up 1 2", "hand needs right or left"},
        {"hand left 1", "hand needs YAW PITCH [ROLL]"},
    };
    for (const Case& c : cases) {
        // Two good lines first, so the number must be the bad line's own.
        const std::string error = ParseError(std::string("frames 1\n# comment\n") + c.line + "\nquit\n");
        EXPECT_EQ(error.rfind("case.txt:3: ", 0), 0u) << c.line << " -> " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.line << " -> " << error;
    }
}

TEST(ScriptParseTest, ByteOrderMarkIsSkippedAndEchoesAreEscaped) {
    using namespace std::string_literals;
    // The literal is split after the mark because f is a hex digit, and the escape \xBF would
    // otherwise swallow the first letter of frames.
    EXPECT_EQ(Script::Parse("\xEF\xBB\xBF"
                            "frames 1\nquit\n",
                            "bom.txt")
                  .Size(),
              2u);
    struct Case {
        std::string line;
        std::string message;
    };
    // The s suffix keeps the zero byte inside the string, where a plain literal would end at it.
    // Control bytes come back in the message as \x and two digits, so they cannot act on a
    // terminal, and a long word is cut after 80 characters with an ellipsis.
    const Case cases[] = {
        {"wa\0it 1"s, R"(case.txt:3: unknown command "wa\x00it")"},
        {"swipe \x1b[A", R"(swipe: "\x1b[A" is not up)"},
        {"dt \x1b[A", R"(dt: "\x1b[A" is not a frame time)"},
        {"head 1 \x01", R"(head: "\x01" is not an angle)"},
        {"wait " + std::string(1 << 20, '1'), "wait: \"" + std::string(80, '1') + "…\" is not a number"},
        // A mark anywhere but at the start is no mark.
        {"\xEF\xBB\xBFquit", "unknown command \"\xEF\xBB\xBFquit\""},
    };
    for (const Case& c : cases) {
        const std::string error = ParseError("frames 1\n\n" + c.line + "\n");
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // One case feeds in a word of about a million digits, so a message that repeated it whole
        // would break this limit.
        EXPECT_LT(error.size(), 200u) << error;
    }
}

TEST(ScriptParseTest, ARecordingCutInsideALineEndsAtItsLastWholeLineAndSaysSo) {
    const std::string recording = std::string(Script::c_RecordingSignature) + " 1.0: seed 1, language en\n";
    struct Case {
        std::string text;
        std::size_t commands;
        const char* warning;  // null: none
    };
    const Case cases[] = {
        // "head 12.53 3.2" cut short would read as another pose; "frames 1"
        // cut short would not read at all.
        {recording + "frames 1\nhead 12.5", 1,
         "r.es:3: the recording ends inside this line; it is replayed up to line 2"},
        {recording + "frames 1\nframes ", 1, "r.es:3: the recording ends inside this line"},
        {recording + "frames 1\nhead 12.5 3\n", 2, nullptr},
        // Cut inside the first line, inside the signature or after it.
        {recording.substr(0, 10), 0,
         "r.es:1: the recording ends inside this line; nothing of it is replayed"},
        {recording.substr(0, recording.size() - 4), 0, "r.es:1: the recording ends inside this line"},
        // Any other script's last line stands without its newline.
        {"frames 1\nhead 12.5 3", 2, nullptr},
        {"# a note", 0, nullptr},
    };
    struct Warnings : LogSink {
        void OnLog(LogLevel level, std::string_view text) override {
            if (level == LogLevel::Warning) lines.emplace_back(text);
        }
        std::vector<std::string> lines;
    } warnings;
    Log::AddSink(&warnings);
    Log::SetEchoToStderr(false);
    for (const Case& c : cases) {
        warnings.lines.clear();
        EXPECT_EQ(Script::Parse(c.text, "r.es").Size(), c.commands) << c.text;
        ASSERT_EQ(warnings.lines.size(), c.warning ? 1u : 0u) << c.text;
        if (c.warning) {
            EXPECT_EQ(warnings.lines[0].rfind(c.warning, 0), 0u) << warnings.lines[0];
        }
    }
    Log::SetEchoToStderr(true);
    Log::RemoveSink(&warnings);
    EXPECT_THROW(Script::Parse("frames 1\nframes ", "s.es"), DataError);
}

TEST(ScriptParseTest, UnreadableFileIsNamed) {
    try {
        Script::Load("/nonexistent/scenario.txt");
        // Reached only if Load did not throw. FAIL then records the failure and leaves the test.
        FAIL();
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/scenario.txt"), std::string::npos);
    }  // A folder opens but cannot be read: that is no empty script.
    const std::string folder = ::testing::TempDir();
    try {
        Script::Load(folder);
        FAIL();
    } catch (const DataError& e) {
        // The whole message is compared here: the path as it was given, then the system's own
        // words for the reason.
        EXPECT_EQ(std::string(e.what()), "cannot read the script " + folder + ": Is a directory");
    }
}

TEST(ScriptParseTest, ALaterModuleCanReplaceACommand) {
    // The replacement goes into this local registry, and Parse uses it because it is passed as the
    // third argument.
    ScriptCommandRegistry registry = ScriptCommandRegistry::Default();
    struct Nothing : ScriptCommand {
        Status Step(ScriptContext&) override { return Status::Done; }
    };
    // A factory returns the finished command, or null with the reason in error. Parse turns the
    // null into a DataError, as the bare look below shows. Registering a name that is already
    // there replaces its factory.
    registry.Register("look", [](ScriptCommandRegistry::Args args, std::string& error) {
        if (args.size() != 1) error = "look needs a path";
        return args.size() == 1 ? std::make_unique<Nothing>() : nullptr;
    });
    EXPECT_EQ(Script::Parse("look FloorButton03\n", "x", registry).Size(), 1u);
    EXPECT_THROW(Script::Parse("look\n", "x", registry), DataError);
}

// ---- running ---------------------------------------------------------------

// Traces a "tick" every frame and a "ping" at the frames it is given.
class Emitter : public Component {
public:
    explicit Emitter(std::vector<std::uint64_t> pings) : m_Pings(std::move(pings)) {}

protected:
    void OnUpdate() override {
        // The tick is traced before the ping of the same frame, so in the trace the ping of frame
        // 4 comes after tick 4. The waitfor tests depend on this order.
        const std::uint64_t frame = Time::FrameCount();
        Trace::Emit("tick").Int("n", static_cast<long long>(frame));
        for (std::uint64_t ping : m_Pings)
            if (ping == frame) Trace::Emit("ping").Int("n", static_cast<long long>(frame));
    }

private:
    std::vector<std::uint64_t> m_Pings;
};

// Notes the frames in which the queue delivered touchpad and key input.
class InputLog : public FrameSystem {
public:
    // Has to read the queue after it has delivered the entries of the frame, so RunScript adds the
    // queue to the engine first and this log second.
    explicit InputLog(InputQueue& queue) : m_Queue(queue) {}
    FramePhase Phase() const override { return FramePhase::Input; }
    void RunFrame(Scene&) override {
        // Each entry becomes "frame:kind", with the kind as its number. The extra "frame:C" line
        // comes from Keyboard, not from the queue, and so shows that a queued key also reaches the
        // code that asks for keys.
        for (const InputQueue::Entry& e : m_Queue.CurrentFrame())
            lines.push_back(std::to_string(Time::FrameCount()) + ":" +
                            std::to_string(static_cast<int>(e.kind)));
        if (Keyboard::GetKeyDown("C")) lines.push_back(std::to_string(Time::FrameCount()) + ":C");
    }
    std::vector<std::string> lines;

private:
    InputQueue& m_Queue;
};

struct RunResult {
    ScriptRunner::State state;
    std::uint64_t frames;
    std::string failure;
    std::vector<std::string> input;
    std::size_t keptAtMost;  // trace events in memory between frames
};

RunResult RunScript(const Script& script, std::vector<std::uint64_t> pings = {}, double dt = 0.1) {
    InputQueue queue;
    ScriptRunner runner(script, queue);
    Engine engine;
    EngineTrace engineTrace(engine);
    InputLog log(queue);
    engine.AddSystem(queue);
    engine.AddSystem(log);
    engine.RegisterScene("main",
                         [&](Scene& scene) { scene.CreateObject("Emitter").AddComponent<Emitter>(pings); });
    engine.StartScene("main");
    RunResult result{};
    for (int guard = 0; guard < 100000; ++guard) {
        result.state = runner.Advance();
        if (result.state != ScriptRunner::State::NeedsFrame) break;
        engine.Step(dt);
        result.keptAtMost = std::max(result.keptAtMost, Trace::Records().size());
    }
    result.frames = Time::FrameCount();
    result.failure = runner.Failure();
    result.input = log.lines;
    engine.RemoveSystem(log);
    engine.RemoveSystem(queue);
    return result;
}

RunResult RunScript(const std::string& text, std::vector<std::uint64_t> pings = {}, double dt = 0.1) {
    return RunScript(Script::Parse(text, "run.txt"), std::move(pings), dt);
}

TEST(ScriptRunTest, WaitAndFramesAdvanceGameTime) {
    struct Case {
        const char* script;
        std::uint64_t frames;
    };
    // A wait ends with the first frame that reaches its time: 0.25 s is not over after two frames
    // of 0.1 s, so it takes three. The last case adds up as 2 + 3 + 1 = 6. Zero frames and zero
    // seconds pass without a frame.
    const Case cases[] = {
        {"frames 0\n", 0},  {"frames 7\n", 7},
        {"wait 0\n", 0},    {"wait 1\n", 10},  // ten frames of 0.1 s, despite rounding in the sum
        {"wait 0.25\n", 3}, {"frames 2\nwait 0.3\nframes 1\n", 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunScript(c.script).frames, c.frames) << c.script;
}

TEST(ScriptRunTest, InputTakesEffectInTheNextFrame) {
    // Kinds: 0 down, 1 up, 2 swipe, 3 key.
    const RunResult r = RunScript("frames 1\ndown\nframes 2\nup\ntap\nswipe up\nkey C\nframes 1\n");
    // The down given after frame 1 arrives in frame 2, and "frames 2" runs frames 2 and 3. Frame 4
    // gets the up and the press of the tap. The tap then lets that frame pass before its release,
    // so the release, the swipe and the key all arrive in frame 5.
    EXPECT_EQ(r.input, (std::vector<std::string>{"2:0", "4:1", "4:0", "5:1", "5:2", "5:3", "5:C"}));
    EXPECT_EQ(r.frames, 5u);
}

TEST(ScriptRunTest, WaitforCursorMissesNothingAndMatchesNothingTwice) {
    // The ping of frame 3 happens during "frames 5" and is still found; the
    // second waitfor must not match it again but the ping of frame 8.
    RunResult r = RunScript("frames 5\nwaitfor ping\nwaitfor ping\n", {3, 8});
    EXPECT_EQ(r.state, ScriptRunner::State::Finished);
    EXPECT_EQ(r.frames, 8u);

    // Matching an earlier event than the cursor is not possible: tick n=2
    // came before the ping of frame 4.
    r = RunScript("waitfor ping\nwaitfor tick n=2 timeout=1\n", {4});
    EXPECT_EQ(r.state, ScriptRunner::State::Failed);

    // Events skipped on the way to a match are gone too: the cursor sits
    // after the match, not after the last event looked at.
    r = RunScript("frames 6\nwaitfor tick n=3\nwaitfor tick n=5\nwaitfor ping n=2 timeout=1\n", {2});
    EXPECT_EQ(r.state, ScriptRunner::State::Failed);
    r = RunScript("frames 6\nwaitfor tick n=3\nwaitfor ping n=4\n", {4});
    EXPECT_EQ(r.state, ScriptRunner::State::Finished);
    // Both events were already in the trace, so neither waitfor asked for another frame.
    EXPECT_EQ(r.frames, 6u);

    // The first scene's event is traced before the first frame.
    r = RunScript("waitfor scene\n");
    EXPECT_EQ(r.state, ScriptRunner::State::Finished);
}

TEST(ScriptRunTest, EventsAreKeptOnlyUntilTheRunnerHasLookedAtThem) {
    // Each frame traces a tick; a waitfor far ahead still finds its event,
    // and the one after it the first fitting event after that, yet the trace
    // never holds more than a frame's events.
    struct Case {
        const char* script;
        ScriptRunner::State state;
    };
    const Case cases[] = {
        {"frames 500\n", ScriptRunner::State::Finished},
        {"frames 200\nwaitfor ping n=150\nframes 100\nwaitfor tick n=250 timeout=1\n",
         ScriptRunner::State::Finished},
        {"frames 200\nwaitfor ping n=150\nwaitfor tick n=120 timeout=1\n", ScriptRunner::State::Failed},
    };
    for (const Case& c : cases) {
        const RunResult r = RunScript(c.script, {150});
        EXPECT_EQ(r.state, c.state) << c.script << r.failure;
        EXPECT_LE(r.keptAtMost, 2u) << c.script;
    }
}

TEST(ScriptRunTest, AScriptChangedWhileItPlaysFailsNamingTheLine) {
    const std::string file = ::testing::TempDir() + "/changed_" + std::to_string(::getpid()) + ".es";
    std::ofstream(file) << "frames 1\nframes 1\nframes 1\nframes 1\n";
    const Script script = Script::Load(file);
    std::ofstream(file) << "frames 1\nframes 1\n";  // cut short after it was checked
    const RunResult r = RunScript(script);
    EXPECT_EQ(r.state, ScriptRunner::State::Failed);
    EXPECT_EQ(r.failure, file + ":3: the script ends here now; it was changed after it was checked");
    std::remove(file.c_str());
}

TEST(ScriptRunTest, WaitforTimesOutInGameTimeAndNamesTheLine) {
    const RunResult r = RunScript("frames 1\nwaitfor ping timeout=2\nquit\n");
    EXPECT_EQ(r.state, ScriptRunner::State::Failed);
    // One frame from the first line, then 2 s in frames of 0.1 s make 20 more. The quit after the
    // failed line is not reached, or the state would be Quit.
    EXPECT_EQ(r.frames, 21u);
    EXPECT_EQ(r.failure.rfind("run.txt:2: waitfor ping", 0), 0u) << r.failure;

    // The default timeout is two minutes.
    EXPECT_EQ(RunScript("waitfor ping\n", {}, 0.1).frames, 1200u);
    // Two minutes at 0.1 s are 1200 frames, so a ping in frame 1199 still comes in time.
    EXPECT_EQ(RunScript("waitfor ping\n", {1199}, 0.1).state, ScriptRunner::State::Finished);
}

TEST(ScriptRunTest, QuitEndsBeforeTheRest) {
    const RunResult r = RunScript("frames 2\nquit\nframes 5\n");
    // Quit is a state of its own, apart from Finished, which a script reaches by running out of
    // commands.
    EXPECT_EQ(r.state, ScriptRunner::State::Quit);
    EXPECT_EQ(r.frames, 2u);
}

}  // namespace

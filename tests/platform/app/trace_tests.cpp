// The trace: line format and field encoding, what `waitfor` conditions match,
// path patterns, the engine's own events, and that an idle trace allocates
// nothing.
#include <gtest/gtest.h>
#include <stdio.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/app/engine_trace.h"
#include "platform/app/path_pattern.h"
#include "platform/app/trace.h"
#include "platform/app/trace_filter.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/stored_settings.h"
#include "tests/support/alloc_counter.h"

using namespace platform;
using nlohmann::json;

namespace {

// Captures the trace output in memory for one test.
class TraceCapture {
public:
    TraceCapture() {
        // The stream allocates the buffer and stores its address and size in the two members, but
        // brings them up to date only on a flush or on closing.
        m_File = open_memstream(&m_Data, &m_Size);
        Trace::SetOutput(m_File);
    }
    ~TraceCapture() {
        // The order matters: the trace must let go of the file before it is closed, and closing
        // may still move the buffer, so the buffer is freed last.
        Trace::SetOutput(nullptr);
        std::fclose(m_File);
        std::free(m_Data);
    }
    std::vector<std::string> Lines() {
        // Without the flush, m_Data and m_Size could still describe an older state, or nothing at
        // all before the first one.
        std::fflush(m_File);
        std::vector<std::string> lines;
        std::string text(m_Data, m_Size);
        // Relies on a newline at the end of every line, since the next line starts one past it.
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

private:
    std::FILE* m_File;
    // Allocated by the stream but owned by this class, which frees it in the destructor.
    char* m_Data = nullptr;
    std::size_t m_Size = 0;
};

TEST(TraceTest, WritesOneJsonObjectPerEventWithEveryFieldKind) {
    const Engine engine;  // the clock starts again at frame 0
    TraceCapture capture;
    // One array serves two fields: its first three numbers are written as ids, and all six as two
    // rows of three, giving [[1,2,3],[2,1,4]].
    const int parts[] = {1, 2, 3, 2, 1, 4};
    Trace::Emit("demo")
        .Str("text", "say \"hi\"\\\n\x01 日本")
        .Int("count", -7)
        .Bool("open", true)
        .Float("fade", 0.1f)
        .Float("exact", 0.1)
        .Float("bad", std::numeric_limits<float>::quiet_NaN())
        .Ints("ids", std::span<const int>(parts, 3))
        .Floats("pos", {1.5f, -2.0f, 0.25f})
        .IntRows("parts", parts, 3);
    Trace::Emit("empty");

    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], R"({"frame":0,"t":0,"ev":"empty"})");
    const json event = json::parse(lines[0]);
    // The raw text is checked because the order of the fields is lost once the line is parsed.
    EXPECT_EQ(lines[0].rfind(R"({"frame":0,"t":0,"ev":"demo",)", 0), 0u) << lines[0];
    // Reading the text back unchanged proves that the quotes, the backslash, the newline and the
    // control byte were escaped, and that the other characters survived.
    EXPECT_EQ(event["text"], "say \"hi\"\\\n\x01 日本");
    EXPECT_EQ(event["count"], -7);
    EXPECT_EQ(event["open"], true);
    // Widened to a double, 0.1f would be written as 0.10000000149011612. Only the raw text shows
    // the difference.
    EXPECT_NE(lines[0].find(R"("fade":0.1,)"), std::string::npos) << "shortest form of the float";
    EXPECT_EQ(event["exact"], 0.1);
    // JSON has no notation for a NaN, so null stands in for it and the line can still be parsed.
    EXPECT_TRUE(event["bad"].is_null());
    EXPECT_EQ(event["ids"], json({1, 2, 3}));
    EXPECT_EQ(event["pos"], json({1.5, -2.0, 0.25}));
    EXPECT_EQ(event["parts"], json::parse("[[1,2,3],[2,1,4]]"));
}

TEST(TraceTest, FrameAndTimeComeFromTheClock) {
    TraceCapture capture;
    Engine engine;
    engine.RegisterScene("main", [](Scene&) {});
    engine.StartScene("main");
    for (int i = 0; i < 3; ++i)
        engine.Step(1.0 / 60.0);
    Trace::Emit("x");
    // Three frames of 1/60 s make 0.05 s, and the text must show it without a rounding tail.
    EXPECT_EQ(capture.Lines().back(), R"({"frame":3,"t":0.05,"ev":"x"})");
}

TEST(TraceTest, EngineEventsSceneSaveFlushAndLog) {
    TraceCapture capture;
    // Cleared before the EngineTrace exists, so that this leaves no event among the lines counted
    // below.
    StoredSettings::Get().ResetInMemory();
    // Keeps the expected warning out of the test output; the echo is turned on again after the
    // block.
    Log::SetEchoToStderr(false);
    {
        // The block ends the life of the EngineTrace. The second warning comes after it and must
        // leave no line, hence four lines and not five.
        Engine engine;
        EngineTrace engineTrace(engine);
        engine.RegisterScene("title", [](Scene&) {});
        engine.StartScene("title");
        StoredSettings::Get().SetInt("CurrentLevel", 3);
        StoredSettings::Get().Flush();
        Log::Warning("careful");
    }
    Log::SetEchoToStderr(true);
    Log::Warning("after the trace went away");
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(json::parse(lines[0]), json::parse(R"({"frame":0,"t":0,"ev":"scene","name":"title"})"));
    EXPECT_EQ(json::parse(lines[1]),
              json::parse(R"({"frame":0,"t":0,"ev":"save","key":"CurrentLevel","value":3})"));
    EXPECT_EQ(json::parse(lines[2]), json::parse(R"({"frame":0,"t":0,"ev":"flush"})"));
    EXPECT_EQ(json::parse(lines[3]),
              json::parse(R"({"frame":0,"t":0,"ev":"log","level":"warning","text":"careful"})"));
    StoredSettings::Get().ResetInMemory();
}

TEST(TraceTest, KeepsEventsOnlyWhileRecording) {
    Trace::SetRecording(true);
    // The base is the running number of the first kept record. It need not be zero, so the checks
    // below are relative to it.
    const std::uint64_t base = Trace::RecordBase();
    Trace::Emit("a").Int("n", 1);
    Trace::Emit("b").Str("s", "x");
    ASSERT_EQ(Trace::Records().size(), 2u);
    EXPECT_EQ(Trace::Records()[1].ev, "b");
    // Event a has the number base and b has base + 1, so only a goes, and b keeps its number
    // because the base moves along with the drop.
    Trace::DropRecordsBefore(base + 1);
    ASSERT_EQ(Trace::Records().size(), 1u);
    EXPECT_EQ(Trace::RecordBase(), base + 1);
    Trace::SetRecording(false);
    Trace::Emit("c");
    // Event c was not kept, and b, which was still there, went when the recording ended.
    EXPECT_TRUE(Trace::Records().empty());
}

TEST(TraceTest, IdleTraceAndWarmOutputAllocateNothing) {
    // The test means something only where the counter really sees the allocations, and is skipped
    // elsewhere.
    ES_SKIP_UNLESS_ALLOCATIONS_COUNTED();
    const int ids[] = {1, 2, 3};
    // The two events use string, integer, float list, integer list and boolean fields, so a field
    // kind that allocates would show in the count.
    auto emit = [&] {
        Trace::Emit("shot").Int("weapon", 1).Int("remain", 9).Str("path", "Enemies/Zombie#12/Head");
        Trace::Emit("spawn").Floats("pos", {1.0f, 2.0f, 3.0f}).Ints("ids", ids).Bool("b", false);
    };
    long before = AllocationCount();
    emit();
    EXPECT_EQ(AllocationCount() - before, 0) << "no output and no recording";

    // A null device: the stream's own buffer is not ours to count.
    std::FILE* null = std::fopen("/dev/null", "w");
    Trace::SetOutput(null);
    emit();  // the line buffer grows to the longest line once
    // The count starts after one warm round, so the growth of the line buffer is left out and ten
    // more rounds must add nothing.
    before = AllocationCount();
    for (int i = 0; i < 10; ++i)
        emit();
    EXPECT_EQ(AllocationCount() - before, 0) << "steady state with an output";
    // The trace has to drop the file before it is closed, or the next event would be written to a
    // closed stream.
    Trace::SetOutput(nullptr);
    std::fclose(null);
}

// ---- waitfor conditions ----------------------------------------------------

TEST(TraceFilterTest, ComparesByTheFieldsKind) {
    Trace::SetRecording(true);
    const int pos[] = {1, -2, 3};
    Trace::Emit("hit")
        .Str("path", "Enemies/Zombie#3/Body/Head")
        .Str("part", "Head")
        .Str("text", "Floor 3")
        .Int("life", 40)
        .Float("fade", 0.1f)
        .Bool("open", true)
        .Ints("pos", pos);
    // A copy, taken before the recording ends, because ending it empties the records.
    const TraceRecord record = Trace::Records().back();
    Trace::SetRecording(false);

    struct Case {
        const char* key;
        const char* value;
        bool matches;
    };
    // The kind of the field decides how the text is read. Numbers compare by value, so 40, 40.0
    // and 4e1 all match 40. Text compares exactly, with case. A boolean matches only true or
    // false, not 1. Spaces in a list do not count, and path takes a pattern. The fields frame and
    // t can be asked for as well.
    const Case cases[] = {
        {"part", "Head", true},
        {"part", "head", false},
        {"text", "Floor 3", true},
        {"life", "40", true},
        {"life", "40.0", true},
        {"life", "4e1", true},
        {"life", "41", false},
        {"life", "forty", false},
        {"fade", "0.1", true},
        {"fade", "0.10", true},
        {"fade", "0.2", false},
        {"open", "true", true},
        {"open", "false", false},
        {"open", "1", false},
        {"pos", "[1,-2,3]", true},
        {"pos", "[1, -2, 3]", true},
        {"pos", "[1,2,3]", false},
        {"path", "Enemies/Zombie#3/Body/Head", true},
        {"path", "**/Head", true},
        {"path", "Enemies/*/Body/Head", true},
        {"path", "Enemies/*/Head", false},
        {"missing", "x", false},
        {"frame", "0", true},
        {"t", "0", true},
    };
    for (const Case& c : cases) {
        // A new filter for each case, since conditions add up and an earlier one would still have
        // to hold.
        TraceFilter filter("hit");
        filter.AddCondition(c.key, c.value);
        EXPECT_EQ(filter.Matches(record), c.matches) << c.key << "=" << c.value;
    }
    // The event name alone already rules the record out, even with no condition.
    TraceFilter other("shot");
    EXPECT_FALSE(other.Matches(record));
    TraceFilter all("hit");
    all.AddCondition("part", "Head");
    // The part matches but life is 40, so one failed condition is enough to refuse the record.
    all.AddCondition("life", "39");
    EXPECT_FALSE(all.Matches(record)) << "every condition must hold";
}

TEST(PathPatternTest, StarIsOneNameDoubleStarAnyNumber) {
    struct Case {
        const char* pattern;
        const char* path;
        bool matches;
    };
    const Case cases[] = {
        {"A/B/C", "A/B/C", true},
        {"A/B", "A/B/C", false},
        {"A/B/C", "A/B", false},
        {"A/*/C", "A/B/C", true},
        {"A/*/C", "A/C", false},
        {"A/*", "A/B/C", false},
        {"*", "Root", true},
        {"**", "Root/Any/Depth", true},
        {"**/C", "C", true},
        {"**/C", "A/B/C", true},
        {"**/C", "A/C/D", false},
        {"A/**/C", "A/C", true},
        {"A/**/C", "A/X/Y/C", true},
        {"A/**", "A", true},
        {"A/**/**/C", "A/C", true},
        {"**/B/**", "A/B/C", true},
        {"**/Zombie#3/**/Head", "Enemies/Zombie#3/Body/Head", true},
        {"**/Zombie#3/**/Head", "Enemies/Zombie#30/Body/Head", false},
        {"Zombie", "Zombie#3", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathPattern(c.pattern).Matches(c.path), c.matches) << c.pattern << " ~ " << c.path;
}

}  // namespace

/*
 * Checks how JSON text becomes typed records and how failures are reported. The sample structs are
 * registered with ES_JSON_RECORD, then ParseRecord fills a Level from text, going down through its
 * actions, their positions and the nested integer lists. Bad input surfaces as a DataError, which
 * ErrorOf turns into a string so that tables of texts and expected messages can be compared.
 * LineColumn, which turns an offset into a position, is also tested by itself.
 */
#include "platform/data/json_record.h"

#include <gtest/gtest.h>

namespace test_records {

struct Point {
    float x;
    float y;
};

struct Action {
    int type;
    Point pos;
    double action_time;
    bool done;
    std::string label;
};

struct Level {
    int level;
    std::vector<Action> actions;
    std::vector<int> counts;
    std::vector<std::vector<int>> grid;
};

}  // namespace test_records

// The member names listed here are also the JSON keys, so renaming a member changes the text that
// the tests must supply.
ES_JSON_RECORD(test_records::Point, x, y)
ES_JSON_RECORD(test_records::Action, type, pos, action_time, done, label)
ES_JSON_RECORD(test_records::Level, level, actions, counts, grid)

namespace platform::json {
namespace {

using test_records::Level;

// Catches only DataError, so another exception type fails the calling test. Text that parses
// yields "no error", which matches none of the expected messages.
std::string ErrorOf(std::string_view text) {
    try {
        ParseRecord<Level>("Level/level_01", text);
    } catch (const DataError& e) {
        return e.what();
    }
    return "no error";
}

TEST(JsonRecordTest, ReadsNestedRecordsAndKeepsZeroForAbsentKeys) {
    // Unknown keys are skipped at both levels, even when they hold nested values or null.
    const Level level = ParseRecord<Level>("Level/level_01", R"({
        "level": 3, "unknown": {"deep": [1, 2]},
        "actions": [
            {"type": 2, "pos": {"x": 1.5, "y": -2}, "action_time": 0.25, "done": true, "label": "a"},
            {"type": 4.0, "extra": null}
        ],
        "counts": [1, -2, 3],
        "grid": [[1], [], [2, 3]]
    })");
    EXPECT_EQ(level.level, 3);
    ASSERT_EQ(level.actions.size(), 2u);
    EXPECT_EQ(level.actions[0].type, 2);
    EXPECT_FLOAT_EQ(level.actions[0].pos.x, 1.5f);
    EXPECT_FLOAT_EQ(level.actions[0].pos.y, -2.0f);
    EXPECT_DOUBLE_EQ(level.actions[0].action_time, 0.25);
    EXPECT_TRUE(level.actions[0].done);
    EXPECT_EQ(level.actions[0].label, "a");
    EXPECT_EQ(level.actions[1].type, 4);  // an integral number is an integer
    // The second action has no "pos" at all, so the whole nested record stays zero.
    EXPECT_EQ(level.actions[1].pos.x, 0.0f);
    EXPECT_EQ(level.actions[1].action_time, 0.0);
    EXPECT_FALSE(level.actions[1].done);
    EXPECT_EQ(level.actions[1].label, "");
    EXPECT_EQ(level.counts, (std::vector<int>{1, -2, 3}));
    EXPECT_EQ(level.grid, (std::vector<std::vector<int>>{{1}, {}, {2, 3}}));

    const Level empty = ParseRecord<Level>("Level/empty", "{}");
    EXPECT_EQ(empty.level, 0);
    EXPECT_TRUE(empty.actions.empty());
}

TEST(JsonRecordTest, WrongTypesNameTheResourceAndKeyPath) {
    // Indexes in the key path count from zero: the third action's bad x gives actions[2].pos.x.
    // Range cases use well-formed numbers that are too large for the member: 3000000000 exceeds
    // 2147483647, and -1e39 fits a double but not a float.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"level": "3"})", "Level/level_01: level: expected an integer, found a string"},
        {R"({"level": 2.5})", "Level/level_01: level: expected an integer, found a number with a fraction"},
        {R"({"level": 3000000000})", "Level/level_01: level: 3000000000 does not fit a 32-bit integer"},
        {R"({"level": -3000000000})", "Level/level_01: level: -3000000000 does not fit a 32-bit integer"},
        {R"({"actions": {}})", "Level/level_01: actions: expected an array, found an object"},
        {R"({"actions": [{}, {}, {"pos": {"x": "1"}}]})",
         "Level/level_01: actions[2].pos.x: expected a number, found a string"},
        {R"({"actions": [{"done": 1}]})",
         "Level/level_01: actions[0].done: expected true or false, found an integer"},
        {R"({"actions": [{"label": null}]})",
         "Level/level_01: actions[0].label: expected a string, found null"},
        {R"({"actions": [{"pos": {"y": -1e39}}]})",
         "Level/level_01: actions[0].pos.y: -1e+39 does not fit a float"},
        {R"({"actions": [3]})", "Level/level_01: actions[0]: expected an object, found an integer"},
        {R"({"grid": [[1], [2, true]]})", "Level/level_01: grid[1][1]: expected an integer, found a boolean"},
        {R"([1, 2])", "Level/level_01: the document: expected an object, found an array"},
    };
    for (const auto& [text, message] : cases)
        EXPECT_EQ(ErrorOf(text), message) << text;
}

TEST(JsonRecordTest, InvalidJsonNamesLineAndColumn) {
    // Columns point at the offending character, here the second comma at column 17. Text that ends
    // early reports one past its end: 11 characters give column 12. An overflowing number is
    // reported at its first digit or sign.
    const std::pair<const char*, const char*> cases[] = {
        {"{\n  \"level\": 3,\n  \"actions\": [1,, 2]\n}", "Level/level_01: line 3, column 17: "},
        {"{\"level\": 3", "Level/level_01: line 1, column 12: "},
        {"{} {}", "Level/level_01: line 1, column 4: "},
        {"", "Level/level_01: line 1, column 1: the text is empty"},
        {" \n\t", "Level/level_01: line 2, column 2: the text is empty"},
        // Numbers beyond a double are not a syntax error to the JSON library.
        {"{\"pos_x\": 1e400}", "Level/level_01: line 1, column 11: number overflow parsing '1e400'"},
        {"[\n  -1e309]", "Level/level_01: line 2, column 3: number overflow parsing '-1e309'"},
    };
    for (const auto& [text, prefix] : cases) {
        const std::string error = ErrorOf(text);
        // Only the start is compared, so most syntax cases do not depend on the JSON library's
        // wording.
        EXPECT_TRUE(error.starts_with(prefix)) << error;
        // The library's own exception tag must not reach the message.
        EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
    }
}

TEST(JsonRecordTest, LineColumnCountsFromOne) {
    EXPECT_EQ(LineColumn("ab\ncd", 0), (std::pair<std::size_t, std::size_t>{1, 1}));
    EXPECT_EQ(LineColumn("ab\ncd", 4), (std::pair<std::size_t, std::size_t>{2, 2}));
    // An offset past the end is held to the end, so two characters give column 3.
    EXPECT_EQ(LineColumn("ab", 99), (std::pair<std::size_t, std::size_t>{1, 3}));
}

}  // namespace
}  // namespace platform::json

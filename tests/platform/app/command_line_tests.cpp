// The command line: every flag's value checks, and errors that name the flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/command_line.h"

using namespace platform;

namespace {

// Takes a vector so that tests can pass a braced list. The views do not own their text, which must
// live until the call returns.
std::optional<RunOptions> ParseArgs(std::vector<std::string_view> args, std::string& error) {
    return CommandLine::Parse(args, error);
}

TEST(CommandLineTest, AcceptsEveryFlag) {
    std::string error;
    // Mixes the two ways to give a value, "--dt 0.1" and "--lang=ja". The seed is the largest
    // 64-bit unsigned number, and "-" is accepted as a script.
    const auto options =
        ParseArgs({"--headless", "--dt", "0.1", "--data-dir", "/tmp/x", "--seed", "18446744073709551615",
                   "--lang=ja", "--script", "-", "--trace", "out.jsonl", "--frames", "0", "--autoplay"},
                  error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless);
    EXPECT_DOUBLE_EQ(options->dt, 0.1);
    EXPECT_EQ(options->dataDir, "/tmp/x");
    EXPECT_EQ(options->seed, 18446744073709551615ull);
    EXPECT_EQ(options->language, SystemLanguage::Language::Japanese);
    EXPECT_EQ(options->script, "-");
    EXPECT_EQ(options->trace, "out.jsonl");
    // Zero is a value that was given, unlike the empty `frames` that the defaults test expects
    // without the flag.
    EXPECT_EQ(options->frames, 0u);
    EXPECT_TRUE(options->autoplay);
}

TEST(CommandLineTest, DesktopFlags) {
    std::string error;
    const auto options = ParseArgs(
        {"--window", "64x16384", "--fullscreen", "--mute", "--record=run.es", "--stats", "stats.json",
         "--audio-out", "mix.wav"},
        error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->windowWidth, 64);
    EXPECT_EQ(options->windowHeight, 16384);
    EXPECT_TRUE(options->fullscreen);
    EXPECT_TRUE(options->mute);
    EXPECT_EQ(options->record, "run.es");
    EXPECT_EQ(options->stats, "stats.json");
    EXPECT_EQ(options->audioOut, "mix.wav");
    const auto defaults = ParseArgs({}, error);
    EXPECT_EQ(defaults->windowWidth, 1280);
    EXPECT_EQ(defaults->windowHeight, 720);
}

TEST(CommandLineTest, VideoFlags) {
    std::string error;
    const auto options = ParseArgs({"--xr", "--video", "run.webm", "--video-size=7680x16", "--video-eyes", "both"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->video, "run.webm");
    EXPECT_EQ(options->videoWidth, 7680);
    EXPECT_EQ(options->videoHeight, 16);
    EXPECT_TRUE(options->videoBothEyes);
    const auto defaults = ParseArgs({"--video", "run.mp4"}, error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->videoWidth, 1280);
    EXPECT_EQ(defaults->videoHeight, 720);
    EXPECT_FALSE(defaults->videoBothEyes);
}

TEST(CommandLineTest, DefaultsWithoutFlags) {
    std::string error;
    const auto options = ParseArgs({}, error);
    ASSERT_TRUE(options);
    EXPECT_DOUBLE_EQ(options->dt, 1.0 / 60.0);
    EXPECT_FALSE(options->seed || options->frames || options->script || options->trace || options->language);
}

TEST(CommandLineTest, BadInputNamesTheFlag) {
    struct Case {
        std::vector<std::string_view> args;
        const char* expected;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown flag --bogus"},
        {{"stray"}, "unexpected argument \"stray\""},
        {{"--dt", "0"}, "--dt"},
        {{"--dt", "0.00009"}, "bad value \"0.00009\" for --dt: expected seconds, at least 0.0001"},
        {{"--dt", "0.1000001"}, "--dt"},
        {{"--dt", "-0.01"}, "--dt"},
        {{"--dt", "nan"}, "--dt"},
        {{"--dt", "0.01s"}, "--dt"},
        {{"--dt"}, "--dt needs a value"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--frames", "1.5"}, "--frames"},
        {{"--lang", "fr"}, "--lang"},
        {{"--trace="}, "--trace"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--window", "0x0"}, "--window"},
        {{"--window", "-1280x720"}, "--window"},
        {{"--window", "1280x-720"}, "--window"},
        {{"--window", "100000x720"}, "--window"},
        {{"--window", "1280x720x2"}, "--window"},
        {{"--window", "1280"}, "--window"},
        {{"--window", "63x720"}, "--window"},
        {{"--record", "-"}, "--record"},
        {{"--record="}, "--record"},
        {{"--stats"}, "--stats needs a value"},
        {{"--audio-out", "-"}, "--audio-out"},
        {{"--audio-out"}, "--audio-out needs a value"},
        {{"--video", "-"}, "--video: expected a file ending in .webm or .mp4"},
        {{"--video", "a.webm", "--video-size", "321x180"}, "--video-size"},
        {{"--video", "a.webm", "--video-size", "320x14"}, "--video-size"},
        {{"--video", "a.webm", "--video-size", "7682x720"}, "--video-size"},
        {{"--video", "a.webm", "--video-eyes", "right"}, "--video-eyes"},
        {{"--video-size", "320x180"}, "--video-size needs --video FILE"},
        {{"--xr", "--video-eyes", "both"}, "--video-eyes needs --video FILE"},
        {{"--video", "a.webm", "--video-eyes", "both"}, "--video-eyes is for headset runs (--xr)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseArgs(c.args, error)) << c.args[0];
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(CommandLineTest, DtBoundsAreInclusive) {
    // Both ends of the range are accepted, the lower one also in exponent form.
    for (const char* dt : {"0.0001", "1e-4", "0.1"}) {
        std::string error;
        const auto options = ParseArgs({"--dt", dt}, error);
        ASSERT_TRUE(options) << dt << ": " << error;
    }
}

// What was given is echoed quoted and escaped, and cut when it is long.
TEST(CommandLineTest, EchoedValuesAreEscapedAndCut) {
    using namespace std::string_literals;
    // The s suffix keeps all three characters. As a plain C string the text would end at the zero
    // byte, leaving "1", a valid seed.
    const std::string nul = "1\0x"s;
    // About a million digits. Both strings are named variables because the cases hold only views
    // of them.
    const std::string huge(1 << 20, '9');
    struct Case {
        std::vector<std::string_view> args;
        std::string expected;
    };
    // The value of --frames is cut after 80 characters and marked with an ellipsis. The "\x07"
    // literal is split before "bell" because the b and e would otherwise be read as further hex
    // digits.
    const Case cases[] = {
        {{"--seed", nul}, R"(bad value "1\x00x" for --seed)"},
        {{"--lang", "\x1b[2J"}, R"(bad value "\x1b[2J" for --lang)"},
        {{"--frames", huge}, "bad value \"" + std::string(80, '9') + "…\" for --frames"},
        {{"--\x07"
          "bell"},
         R"(unknown flag --\x07bell)"},
        {{"stray\nline"}, R"(unexpected argument "stray\nline")"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseArgs(c.args, error));
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // Bounds the whole message, so the huge value cannot slip in anywhere else in it.
        EXPECT_LT(error.size(), 200u);
    }
}

}  // namespace

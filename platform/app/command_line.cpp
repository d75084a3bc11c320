/*
 * Turns the argument list into RunOptions in one pass from left to right, and stops at the first
 * mistake with a message in `error`. Each round splits off a value written as `--flag=value`, then
 * lets the branch for that flag fetch and check what it needs through three small helpers. Rules
 * that involve several flags wait until the loop is over, so the flags may come in any order. Only
 * the text is checked here; no file or folder is opened. The usage text is separate from the
 * parser and has to be kept in step with it.
 */
#include "platform/app/command_line.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

#include "platform/core/number_text.h"
#include "platform/core/quoted_text.h"
#include "platform/core/time.h"

namespace platform {
namespace {

// True only when the whole text is one number: "60fps" stops at the f and fails. `value` may have
// been written even then, so callers must not use it after false.
template <class T>
bool ReadWhole(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, error] = FromChars(text.data(), end, value);
    return !text.empty() && error == std::errc() && ptr == end;
}

// "WxH" into its two numbers.
bool ReadSize(std::string_view text, int& width, int& height) {
    // Splits at the first small x: "1280x720" gives 1280 and 720, while "1280x720x2" fails because
    // "720x2" is not a number. Ranges are left to the caller, which also has to refuse zero and
    // negative sides.
    const std::size_t x = text.find('x');
    return x != std::string_view::npos && ReadWhole(text.substr(0, x), width) &&
           ReadWhole(text.substr(x + 1), height);
}

}  // namespace

// `args` must not include the program's name: the loop starts at index 0 and a word without a dash
// is refused. When a flag is repeated, the later value replaces the earlier one.
std::optional<RunOptions> CommandLine::Parse(std::span<const std::string_view> args, std::string& error) {
    RunOptions options;
    // Remember that the flags were given at all. The options cannot tell, since a user may ask for
    // exactly the default value.
    bool videoSize = false, videoEyes = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view flag = args[i];
        std::optional<std::string_view> inlineValue;
        // Stays unset without an equals sign, which differs from `--script=`, where the value is
        // present but empty. The first equals sign splits, so `--script=a=b` names the file "a=b".
        // Flags with a single dash are not split.
        if (flag.starts_with("--")) {
            if (const std::size_t equals = flag.find('='); equals != std::string_view::npos) {
                inlineValue = flag.substr(equals + 1);
                flag = flag.substr(0, equals);
            }
        }
        // Refuses `--mute=1` and even `--mute=`, so that nobody takes a switch for something that
        // can be set to off.
        auto noValue = [&]() {
            if (!inlineValue) return true;
            error = fmt::format("{} takes no value", flag);
            return false;
        };
        // Without an inline value this takes the next argument and moves `i` past it, so the loop
        // does not read it as a flag. Call it once per flag, as a second call would swallow
        // another argument. The next word is taken even if it begins with a dash, which is what
        // makes `--trace -` work.
        auto value = [&]() -> std::optional<std::string_view> {
            if (inlineValue) return inlineValue;
            if (i + 1 < args.size()) return args[++i];
            error = fmt::format("{} needs a value", flag);
            return std::nullopt;
        };
        // Returns nullopt so that a branch can set the message and leave Parse in a single return
        // statement.
        auto bad = [&](std::string_view v, std::string_view expected) {
            error = fmt::format("bad value {} for {}: expected {}", QuotedText(v), flag, expected);
            return std::nullopt;
        };

        if (flag == "--headless" || flag == "--autoplay" || flag == "--help" || flag == "-h" ||
            flag == "--version" || flag == "--fullscreen" || flag == "--mute" || flag == "--xr") {
            // Parsing goes on after --help and --version too, so a mistake later on the line is
            // still reported as an error.
            if (!noValue()) return std::nullopt;
            if (flag == "--headless") options.headless = true;
            if (flag == "--autoplay") options.autoplay = true;
            if (flag == "--fullscreen") options.fullscreen = true;
            if (flag == "--mute") options.mute = true;
            if (flag == "--xr") options.xr = true;
            if (flag == "--help" || flag == "-h") options.help = true;
            if (flag == "--version") options.version = true;
        } else if (flag == "--dt") {
            const auto v = value();
            if (!v) return std::nullopt;
            double dt = 0.0;
            // NaN would pass both range comparisons, hence the isfinite test. The value is a plain
            // decimal number: "1/60" stops at the slash and is refused, although the usage text
            // writes the default that way.
            if (!ReadWhole(*v, dt) || !std::isfinite(dt) || dt < Time::c_MinFrameSeconds ||
                dt > Time::c_MaxFrameSeconds)
                return bad(*v, fmt::format("seconds, at least {} and at most {}", Time::c_MinFrameSeconds,
                                           Time::c_MaxFrameSeconds));
            options.dt = dt;
        } else if (flag == "--seed") {
            const auto v = value();
            if (!v) return std::nullopt;
            std::uint64_t seed = 0;
            // The full text has to fit the unsigned type, so "-1" is refused instead of wrapping
            // to a huge seed.
            if (!ReadWhole(*v, seed)) return bad(*v, "an unsigned 64-bit integer");
            options.seed = seed;
        } else if (flag == "--frames") {
            const auto v = value();
            if (!v) return std::nullopt;
            std::uint64_t frames = 0;
            // Zero is accepted here as a frame count and is not the same as leaving the flag out.
            if (!ReadWhole(*v, frames)) return bad(*v, "a frame count (a whole number, 0 or more)");
            options.frames = frames;
        } else if (flag == "--lang") {
            const auto v = value();
            if (!v) return std::nullopt;
            const auto language = SystemLanguage::Parse(*v);
            if (!language) return bad(*v, "ja or en");
            options.language = language;
        } else if (flag == "--window") {
            const auto v = value();
            if (!v) return std::nullopt;
            int width = 0, height = 0;
            // ReadSize has to come first, because the range tests need the numbers it reads. Both
            // sides share the same limits, and the limits themselves are allowed.
            if (!ReadSize(*v, width, height) || width < c_MinWindowSide || height < c_MinWindowSide ||
                width > c_MaxWindowSide || height > c_MaxWindowSide)
                return bad(*v, fmt::format("WIDTHxHEIGHT in pixels, each from {} to {}", c_MinWindowSide,
                                           c_MaxWindowSide));
            options.windowWidth = width;
            options.windowHeight = height;
        } else if (flag == "--data-dir" || flag == "--script" || flag == "--trace") {
            const auto v = value();
            if (!v) return std::nullopt;
            // An empty value, as an unset shell variable in quotes would give, is refused here. A
            // "-" passes through unchanged as the name of a standard stream; for --data-dir it has
            // no such meaning.
            if (v->empty()) return bad(*v, flag == "--data-dir" ? "a folder" : "a file or -");
            std::optional<std::string>& target = flag == "--data-dir"
                                                     ? options.dataDir
                                                     : (flag == "--script" ? options.script : options.trace);
            target = std::string(*v);
        } else if (flag == "--record" || flag == "--stats" || flag == "--audio-out" || flag == "--video") {
            const auto v = value();
            if (!v) return std::nullopt;
            // These outputs need a named file, so "-" is refused here, unlike for --trace. The
            // ending of a video's name appears in the message but is not part of this test.
            if (v->empty() || *v == "-") return bad(*v, flag == "--video" ? "a file ending in .webm or .mp4" : "a file");
            (flag == "--record"  ? options.record
             : flag == "--stats" ? options.stats
             : flag == "--audio-out" ? options.audioOut
                                     : options.video) =
                std::string(*v);
        } else if (flag == "--video-size") {
            const auto v = value();
            if (!v) return std::nullopt;
            int width = 0, height = 0;
            // Unlike the window, width and height have different upper limits, and both must be
            // even: 1280x720 passes, 1279x720 fails on its width.
            if (!ReadSize(*v, width, height) || width < c_MinVideoSide || height < c_MinVideoSide ||
                width > c_MaxVideoWidth || height > c_MaxVideoHeight || width % 2 != 0 || height % 2 != 0)
                return bad(*v, fmt::format("WIDTHxHEIGHT in pixels, even numbers, the width from {} to {} and "
                                           "the height from {} to {}",
                                           c_MinVideoSide, c_MaxVideoWidth, c_MinVideoSide, c_MaxVideoHeight));
            options.videoWidth = width;
            options.videoHeight = height;
            videoSize = true;
        } else if (flag == "--video-eyes") {
            const auto v = value();
            if (!v) return std::nullopt;
            if (*v != "left" && *v != "both") return bad(*v, "left or both");
            options.videoBothEyes = *v == "both";
            // Set for "left" as well as "both", so the checks after the loop catch the flag even
            // when it asks for a single eye.
            videoEyes = true;
        } else if (flag.starts_with("-")) {
            // This branch has to stay behind the known flags, since it takes whatever else begins
            // with a dash, a lone "-" included. An inline value is already cut off, so `--foo=1`
            // is reported as --foo.
            error = fmt::format("unknown flag {}", EscapedText(flag));
            return std::nullopt;
        } else {
            error = fmt::format("unexpected argument {}", QuotedText(flag));
            return std::nullopt;
        }
    }
    // Checked after the loop because --video may follow the flags that depend on it. When both
    // were given without it, the message names --video-size.
    if ((videoSize || videoEyes) && !options.video) {
        error = fmt::format("{} needs --video FILE", videoSize ? "--video-size" : "--video-eyes");
        return std::nullopt;
    }
    // By now --video is known to be present, so the one thing left to require is the headset run.
    if (videoEyes && !options.xr) {
        error = "--video-eyes is for headset runs (--xr): other runs show one view";
        return std::nullopt;
    }
    return options;
}

// The limits and defaults in this text are typed by hand, while Parse takes its limits from
// constants, so a change to one needs the same change in the other. The text is a fmt format
// string whose single placeholder is the program's name; a literal brace added to it has to be
// doubled.
std::string CommandLine::Usage(std::string_view program) {
    return fmt::format(
        "usage: {} [flags]\n"
        "\n"
        "  --headless        no window and no sound device; frames advance by a fixed\n"
        "                    frame time as fast as the machine allows\n"
        "  --dt SECONDS      frame time of headless frames, at least 0.0001 and at\n"
        "                    most 0.1 (default 1/60)\n"
        "  --data-dir DIR    the data folder: stored settings and screenshots; created\n"
        "                    when missing (default $XDG_DATA_HOME/elevator-siege, else\n"
        "                    ~/.local/share/elevator-siege)\n"
        "  --seed N          seed of the random generator, unsigned 64-bit (default:\n"
        "                    drawn from the operating system)\n"
        "  --lang ja|en      the system language (default: from LC_ALL, LC_MESSAGES,\n"
        "                    LANG)\n"
        "  --script FILE     run the scenario script FILE (-: standard input)\n"
        "  --trace FILE      write the trace, JSON Lines, to FILE (-: standard output)\n"
        "  --frames N        end the run cleanly after N frames\n"
        "  --autoplay        a built-in player plays through the real input path; needs\n"
        "                    the game's scenes to provide one\n"
        "  --audio-out FILE  also write the mix, as sent to the sound device, to FILE\n"
        "                    (WAV, 48 kHz stereo, 32-bit float); headless runs too\n"
        "  --help, --version print this text or the version and exit\n"
        "\n"
        "Without --headless the game opens a window and plays in real time, with sound:\n"
        "  --window WxH      size of the window's client area (default 1280x720)\n"
        "  --fullscreen      start full screen (F11 toggles)\n"
        "  --mute            no sound device; the mixer still runs\n"
        "  --record FILE     write this run's input as a scenario script that replays\n"
        "                    it headless (see the first lines of the file)\n"
        "  --stats FILE      write the front end's measurements at the end, as JSON:\n"
        "                    time to the first frame, frame times, sound latency\n"
        "\n"
        "  --xr              play in a headset through the active OpenXR runtime, the\n"
        "                    left eye's view in the window (with --headless: no window,\n"
        "                    no sound device); frame times follow the headset\n"
        "\n"
        "  --video FILE      also write what the main camera shows, with the run's sound,\n"
        "                    as a video: FILE.webm (VP9, Opus) or FILE.mp4 (H.264, AAC);\n"
        "                    one picture per frame time of the first frame (at most 240\n"
        "                    a second); headless runs included\n"
        "  --video-size WxH  the video's size, even numbers (default 1280x720)\n"
        "  --video-eyes left|both  with --xr: the left eye, or both side by side\n"
        "\n"
        "Exit status: 0 clean end (end of script, quit, --frames reached, SIGINT,\n"
        "SIGTERM or SIGHUP, the window closed, a trace that can no longer be\n"
        "written, the headset's session ended); 1 a script command failed; 2 a bad\n"
        "command line, an unreadable script, no display without --headless, no\n"
        "OpenXR runtime or a session it refuses with --xr, a data folder in use by\n"
        "another process, or data the game cannot start with; 3 a clean end, but\n"
        "an output could not be written whole (--audio-out; --video, after a full\n"
        "disk the file plays up to where it ends).\n",
        program);
}

}  // namespace platform

// The command line of the game executable.
//
// Flags take their value as the next word or after '=' ("--dt 0.02",
// "--dt=0.02"). A flag given twice keeps its last value. An unknown flag, a
// missing or bad value, or a stray word is an error that names it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/device/system_language.h"

namespace platform {

struct RunOptions {
    bool headless = false;
    double dt = 1.0 / 60.0;
    std::optional<std::string> dataDir;
    std::optional<std::uint64_t> seed;
    std::optional<SystemLanguage::Language> language;
    std::optional<std::string> script;
    std::optional<std::string> trace;
    std::optional<std::uint64_t> frames;
    bool autoplay = false;
    bool help = false;
    bool version = false;
    // The desktop front end's.
    int windowWidth = 1280;
    int windowHeight = 720;
    bool fullscreen = false;
    bool mute = false;
    std::optional<std::string> record;
    std::optional<std::string> stats;
    // The mix as sent to the sound device, also in headless runs.
    std::optional<std::string> audioOut;
    // The headset front end (with `headless`: without a window).
    bool xr = false;
    // --video: the file, the picture's size and, in a headset, both eyes
    // side by side rather than the left one.
    std::optional<std::string> video;
    int videoWidth = 1280;
    int videoHeight = 720;
    bool videoBothEyes = false;
};

class CommandLine {
public:
    static constexpr int c_MinWindowSide = 64;
    static constexpr int c_MaxWindowSide = 16384;
    // A video's sides are even (4:2:0 pictures) and within what the
    // encoders take.
    static constexpr int c_MinVideoSide = 16;
    static constexpr int c_MaxVideoWidth = 7680;
    static constexpr int c_MaxVideoHeight = 4320;

    // The options, or nothing with `error` set.
    static std::optional<RunOptions> Parse(std::span<const std::string_view> args, std::string& error);
    static std::string Usage(std::string_view program);
};

}  // namespace platform

// The command line of the measuring programs: ENEMIES [FRAMES].
#pragma once

#include <charconv>
#include <cstdio>
#include <string_view>
#include <system_error>

// True when all of `text` is a number from `low` to `high`, stored in `value`.
inline bool ParseCount(std::string_view text, int low, int high, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// ENEMIES (0 to 1000) and an optional FRAMES (1 to `maxFrames`, else
// `frames` stays as given); false, with the usage printed, for anything else.
inline bool ParseFieldArguments(int argc, char** argv, int maxFrames, int& enemies, int& frames) {
    if (argc >= 2 && argc <= 3 && ParseCount(argv[1], 0, 1000, enemies) &&
        (argc == 2 || ParseCount(argv[2], 1, maxFrames, frames)))
        return true;
    std::fprintf(stderr, "usage: %s ENEMIES [FRAMES]   (ENEMIES 0..1000, FRAMES 1..%d)\n", argv[0], maxFrames);
    return false;
}

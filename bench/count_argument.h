// A whole number from the command line of the measuring programs.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

// True when all of `text` is a number from `low` to `high`, stored in `value`.
inline bool ParseCount(std::string_view text, int low, int high, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

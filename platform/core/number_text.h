// Reading numbers from text as std::from_chars reads them: decimal, no
// leading blanks or '+', the C locale, floating-point values rounded to the
// nearest. Where the standard library has no floating-point from_chars (the
// browser build's libc++), the same grammar is read here and converted by
// strtod/strtof, which round to the nearest as well; integers always go to
// std::from_chars.
#pragma once

#include <charconv>
#include <type_traits>

namespace platform {

std::from_chars_result FromCharsFloat(const char* first, const char* last, double& value);
std::from_chars_result FromCharsFloat(const char* first, const char* last, float& value);

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    if constexpr (std::is_floating_point_v<T>)
        return FromCharsFloat(first, last, value);
    else
        return std::from_chars(first, last, value);
}

}  // namespace platform

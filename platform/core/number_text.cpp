/*
 * Reads a float or double from a character range and reports where the number ended, in the manner
 * of std::from_chars. Where the library announces floating-point support, the call goes straight
 * through. Otherwise ScanNumber decides how far the number reaches, and Read converts just that
 * stretch with strtod or strtof. The scan comes first because those functions also take leading
 * spaces, a plus sign and hexadecimal, which from_chars does not by default.
 */
#include "platform/core/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace platform {

#if defined(__cpp_lib_to_chars)

std::from_chars_result FromCharsFloat(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

std::from_chars_result FromCharsFloat(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}

#else

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// `word` must be in lower case, as only the input is folded. The end is tested before each
// character is read.
bool StartsWithWord(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p) {
        if (p == last) return false;
        const char c = *p >= 'A' && *p <= 'Z' ? static_cast<char>(*p - 'A' + 'a') : *p;
        if (c != *word) return false;
    }
    return true;
}

// The end of the longest number from_chars would read at `first`, or
// `first` when there is none.
const char* ScanNumber(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    // Tried before "inf", which would match too and leave "inity" unread.
    if (StartsWithWord(p, last, "infinity")) return p + 8;
    if (StartsWithWord(p, last, "inf")) return p + 3;
    if (StartsWithWord(p, last, "nan")) {
        p += 3;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (IsDigit(*q) || *q == '_' || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z')))
                ++q;
            // Without the closing bracket only "nan" itself counts, so "nan(12" ends after three
            // letters.
            if (q != last && *q == ')') return q + 1;
        }
        return p;
    }
    const char* digits = p;
    while (p != last && IsDigit(*p))
        ++p;
    bool any = p != digits;
    if (p != last && *p == '.') {
        const char* fraction = ++p;
        while (p != last && IsDigit(*p))
            ++p;
        any = any || p != fraction;
    }
    // A digit on either side of the point is enough: "5." and ".5" are numbers, "." and "-" are
    // not.
    if (!any) return first;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        const char* exponent = q;
        while (q != last && IsDigit(*q))
            ++q;
        // An exponent counts only if it has digits: "1e+" ends after the 1.
        if (q != exponent) p = q;
    }
    return p;
}

template <class T, class Convert>
std::from_chars_result Read(const char* first, const char* last, T& value, Convert convert) {
    const char* end = ScanNumber(first, last);
    if (end == first) return {first, std::errc::invalid_argument};
    // The range need not be null-terminated, and the copy also stops the conversion at the scanned
    // end: "0x10" gives 0, not 16.
    const std::string text(first, end);
    // The conversion sets errno on a range error but does not clear it on success.
    errno = 0;
    char* stop = nullptr;
    const T result = convert(text.c_str(), &stop);
    // ERANGE may also be set for a very small nonzero result, which is kept. Only overflow to
    // infinity or underflow to zero is refused, and `value` then stays as it was.
    if (errno == ERANGE && (std::isinf(result) || result == T(0))) return {end, std::errc::result_out_of_range};
    value = result;
    return {end, std::errc()};
}

}  // namespace

std::from_chars_result FromCharsFloat(const char* first, const char* last, double& value) {
    return Read(first, last, value, [](const char* s, char** e) { return std::strtod(s, e); });
}

std::from_chars_result FromCharsFloat(const char* first, const char* last, float& value) {
    // strtof applies the float range itself, so "1e39" is out of range here though it fits a
    // double, and the text is rounded only once.
    return Read(first, last, value, [](const char* s, char** e) { return std::strtof(s, e); });
}

#endif

}  // namespace platform

/*
 * Decodes short byte strings to the end and compares the resulting characters. Next returns one
 * character and moves the offset itself, so the loop ends only because each call consumes at least
 * a byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/text/utf8.h"

using platform::utf8::c_Replacement;

namespace {

std::u32string Decode(std::string_view text) {
    std::u32string out;
    for (std::size_t offset = 0; offset < text.size();)
        out.push_back(platform::utf8::Next(text, offset));
    return out;
}

TEST(Utf8, DecodesWellFormedTextAndReplacesEachIllFormedPieceOnce) {
    constexpr char32_t R = c_Replacement;
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string chars;
    };
    // A sequence cut short is replaced once as a whole, so E6 97 gives one R. Where the second
    // byte cannot follow its lead, as in E0 80 AF, each byte is replaced alone, giving three. The
    // nul case passes a length because a literal would end at the nul.
    const Case cases[] = {
        {"one to four bytes", "A\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", U"A\u00E9\u65E5\U0001F600"},
        {"highest scalar", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
        {"stray continuation", "\x80Z", {R, U'Z'}},
        {"invalid lead bytes", "\xC0\xF5\xFF", {R, R, R}},
        {"overlong two bytes", "\xC1\xBF", {R, R}},
        {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"cut short at the end", "\xE6\x97", {R}},
        {"cut short before ASCII", "\xF0\x9F\x98Z", {R, U'Z'}},
        {"cut short before a lead", "\xE6\xE6\x97\xA5", {R, U'\u65E5'}},
        {"nul is a character", std::string("a\0b", 3), {U'a', 0, U'b'}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.bytes), c.chars) << c.what;
}

}  // namespace

// Echoes of input in messages: escaped to one readable line and cut short.
#include "platform/core/quoted_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

TEST(QuotedTextTest, EscapesWhatATerminalWouldNotShow) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        const char* quoted;
    };
    const Case cases[] = {
        {"FloorButton03", R"("FloorButton03")"},
        {"", R"("")"},
        {"a\0b"s, R"("a\x00b")"},  // a NUL does not end the message
        {"line\nnext\ttab\r", R"("line\nnext\ttab\r")"},
        {"\x1b[31mred", R"("\x1b[31mred")"},
        {"say \"hi\" \\o/", R"("say \"hi\" \\o/")"},
        {"\x7f", R"("\x7f")"},
        {"エレベーター", R"("エレベーター")"},  // letters of any script pass
        {"\xff\xfe{", R"("\xff\xfe{")"},        // bytes that are not UTF-8
        {"\xe3\x82", R"("\xe3\x82")"},          // a letter cut in half
        {"\xc0\xaf", R"("\xc0\xaf")"},          // an overlong form
        {"\xed\xa0\x80", R"("\xed\xa0\x80")"},  // a surrogate
        {"\xc2\x85", R"("\xc2\x85")"},          // a C1 control character
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuotedText(c.text), c.quoted) << EscapedText(c.text);
}

TEST(QuotedTextTest, LongEchoesAreCutNearEightyCharacters) {
    const std::string number(1 << 20, '7');
    const std::string quoted = QuotedText(number);
    EXPECT_EQ(quoted, "\"" + std::string(c_MaxEchoCharacters, '7') + "…\"");

    // Escapes count as wide as they print; a cut never splits one.
    const std::string escaped = EscapedText(std::string(100, '\x01'));
    EXPECT_EQ(escaped.size(), 20 * 4 + std::string("…").size());
    EXPECT_EQ(escaped.substr(0, 8), "\\x01\\x01");

    // Up to the limit nothing is cut; letters of several bytes count once.
    EXPECT_EQ(EscapedText(std::string(80, 'x')), std::string(80, 'x'));
    std::string kana;
    for (int i = 0; i < 80; ++i)
        kana += "ア";
    EXPECT_EQ(EscapedText(kana), kana);
    EXPECT_EQ(EscapedText(kana + "ア"), kana + "…");
}

}  // namespace

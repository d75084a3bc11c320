#include "platform/data/shift_jis.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

struct LengthCase {
    const char* text;
    std::size_t bytes;
};

TEST(ShiftJisTest, ByteLengths) {
    const LengthCase cases[] = {
        {"", 0},
        {"Elevator 10F", 12},
        {"\xef\xbd\xb1\xef\xbe\x9d", 2},  // ｱﾝ half-width katakana
        {"\xe3\x81\x82\xe3\x82\xa2", 4},  // あア
        {"\xe6\xbc\xa2\xe5\xad\x97", 4},  // 漢字
        {"\xe2\x91\xa0", 2},              // ① circled digit, a CP932 extension
        {"\xef\xbd\x9e\xef\xbc\x8d", 4},  // ～－ full-width tilde and hyphen-minus
        {"\xe3\x80\x9c\xe2\x88\x92", 4},  // 〜− wave dash and minus, mapped onto the same codes
        {"\xc2\xa5", 1},                  // ¥ is 0x5C
        {"\xf0\x9f\x98\x80", 1},          // U+1F600 has no code: one substitute
        {"a\xc3\xa9"
         "b",
         3},                              // é has no code
        {"\xe2\x82\xac\xe3\x81\x82", 3},  // € has no code, あ after it still counts 2
        {"\xff"
         "a\x80",
         3},                  // bytes that are not UTF-8 count 1 each
        {"\xed\xa0\x80", 3},  // an encoded surrogate is not UTF-8
        {"\xe3\x81", 2},      // a sequence cut off at the end
        {"A\xe3\x81\x82\xef\xbd\xb1\xf0\x9f\x98\x80", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShiftJisByteLength(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(ShiftJisTest, LongTextCrossesTheConversionBuffer) {
    std::string text;
    for (int i = 0; i < 500; ++i)
        text +=
            "\xe3\x81\x82"
            "a\xf0\x9f\x98\x80";  // あ a 😀
    EXPECT_EQ(ShiftJisByteLength(text), 500u * 4);
    EXPECT_EQ(ShiftJisByteLength(std::string(1000, 'x')), 1000u);
}

}  // namespace
}  // namespace platform

#include "platform/render/text/utf8.h"

namespace platform::utf8 {

char32_t Next(std::string_view text, std::size_t& offset) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(offset++);
    if (lead < 0x80) return lead;

    int length = 0;
    // The range the second byte must fall in; it is narrower than 80..BF
    // after the leads that would otherwise allow overlong forms, surrogates
    // or values above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return c_Replacement;
    }

    for (int i = 1; i < length; ++i) {
        if (offset >= text.size()) return c_Replacement;
        const unsigned char next = byte(offset);
        if (next < low || next > high) return c_Replacement;
        low = 0x80;
        high = 0xBF;
        value = (value << 6) | (next & 0x3F);
        ++offset;
    }
    return value;
}

}  // namespace platform::utf8

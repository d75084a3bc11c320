#include "platform/core/quoted_text.h"

#include <fmt/format.h>

namespace platform {
namespace {

// Length of the well-formed UTF-8 sequence of a letter at the start of
// `text` (two to four bytes, no overlong form, no surrogate, at most
// U+10FFFF); 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    // C1 control characters (U+0080 to U+009F) are escaped like the others.
    if (lead == 0xC2 && byte(1) < 0xA0) return 0;
    return length;
}

}  // namespace

std::string EscapedText(std::string_view text, std::size_t maxCharacters) {
    std::string out;
    std::size_t shown = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::string_view piece;
        char escape[5] = {};
        std::size_t advance = 1;
        if (c == '"') {
            piece = "\\\"";
        } else if (c == '\\') {
            piece = "\\\\";
        } else if (c == '\n') {
            piece = "\\n";
        } else if (c == '\r') {
            piece = "\\r";
        } else if (c == '\t') {
            piece = "\\t";
        } else if (c >= 0x20 && c < 0x7F) {
            piece = text.substr(i, 1);
        } else if (const std::size_t length = c >= 0x80 ? Utf8SequenceLength(text.substr(i)) : 0;
                   length > 0) {
            piece = text.substr(i, length);
            advance = length;
        } else {
            fmt::format_to_n(escape, 4, "\\x{:02x}", c);
            piece = std::string_view(escape, 4);
        }
        // A letter of several bytes is one character on the screen.
        const std::size_t width = advance > 1 ? 1 : piece.size();
        if (shown + width > maxCharacters) {
            out += "…";
            return out;
        }
        out += piece;
        shown += width;
        i += advance;
    }
    return out;
}

std::string QuotedText(std::string_view text, std::size_t maxCharacters) {
    std::string out = "\"";
    out += EscapedText(text, maxCharacters);
    out += '"';
    return out;
}

}  // namespace platform

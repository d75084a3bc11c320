#include "platform/data/shift_jis.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/core/log.h"

namespace platform {
namespace {

// Length of the well-formed UTF-8 sequence that starts `text`, or 0 when the
// first byte does not start one (stray continuation byte, overlong form,
// surrogate, beyond U+10FFFF, cut short).
std::size_t Utf8SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

// Without the converter (a system lacking the CP932 tables) the length is
// estimated: ASCII, the yen sign, the overline and half-width katakana take 1
// byte, other characters of the Basic Multilingual Plane 2, the rest 1.
std::size_t EstimatedLength(std::string_view text) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text.substr(i));
        if (length <= 1) {
            ++bytes;
            i += 1;
            continue;
        }
        std::uint32_t code = static_cast<std::uint8_t>(text[i]) & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
        const bool single =
            code == 0xA5 || code == 0x203E || (code >= 0xFF61 && code <= 0xFF9F) || code > 0xFFFF;
        bytes += single ? 1 : 2;
        i += length;
    }
    return bytes;
}

class Converter {
public:
    Converter() : m_Handle(iconv_open("CP932", "UTF-8")) {
        if (!Valid())
            Log::Warning("Shift_JIS: the system has no CP932 converter; text lengths are estimated");
    }
    ~Converter() {
        if (Valid()) iconv_close(m_Handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Valid() const { return m_Handle != reinterpret_cast<iconv_t>(-1); }

    std::size_t Length(std::string_view text) {
        iconv(m_Handle, nullptr, nullptr, nullptr, nullptr);  // initial state
        // iconv takes a non-const input pointer but only reads through it.
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        std::size_t bytes = 0;
        while (inLeft > 0) {
            char* out = m_Buffer;
            std::size_t outLeft = sizeof m_Buffer;
            const std::size_t result = iconv(m_Handle, &in, &inLeft, &out, &outLeft);
            bytes += sizeof m_Buffer - outLeft;
            if (result != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) continue;
            // EILSEQ (no CP932 code, or not UTF-8) or EINVAL (cut-off sequence at
            // the end): one byte stands for the character or the stray byte.
            const std::size_t skip = std::max<std::size_t>(1, Utf8SequenceLength({in, inLeft}));
            ++bytes;
            in += skip;
            inLeft -= skip;
        }
        return bytes;
    }

private:
    iconv_t m_Handle;
    char m_Buffer[256];
};

}  // namespace

std::size_t ShiftJisByteLength(std::string_view utf8) {
    if (utf8.empty()) return 0;
#ifdef __EMSCRIPTEN__
    // The browser build's C library has no CP932 tables at all; the count
    // above is exact for every character CP932 has, which all the game's
    // texts are.
    return EstimatedLength(utf8);
#else
    thread_local Converter converter;
    return converter.Valid() ? converter.Length(utf8) : EstimatedLength(utf8);
#endif
}

}  // namespace platform

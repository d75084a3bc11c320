// UTF-8 decoding for text layout.
//
// Malformed input never stops the decoder: each maximal ill-formed
// subsequence (a stray continuation byte, a sequence cut short, an overlong
// form, a surrogate, a value above U+10FFFF) becomes one U+FFFD and decoding
// carries on with the next byte that can start a character, the way browsers
// and the Unicode standard's recommended practice read broken text.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::utf8 {

inline constexpr char32_t c_Replacement = 0xFFFD;

// Decodes the character at `offset` and moves `offset` past it. `offset`
// must be below text.size().
char32_t Next(std::string_view text, std::size_t& offset);

}  // namespace platform::utf8

// Byte length of text in the Shift_JIS code page (the Windows variant, CP932),
// as text fields whose limits are counted in those bytes see it.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The number of bytes `utf8` takes once encoded as CP932: 1 for ASCII and
// half-width katakana, 2 for full-width characters (kana, kanji, the CP932
// extensions such as circled digits). A character CP932 has no code for counts
// 1, as an encoder that writes '?' in its place would emit; so does each byte
// that is not part of valid UTF-8.
std::size_t ShiftJisByteLength(std::string_view utf8);

}  // namespace platform

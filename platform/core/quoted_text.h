// Echoing what was read in a message.
//
// A message that repeats input (a flag's value, a word of a script, a member
// of a settings file) shows it in double quotes, escaped so that the message
// stays one readable line whatever the input held: control characters and
// bytes that are not UTF-8 as \x00 (\n, \r and \t by name), a quote or a
// backslash with a backslash. Letters of any script pass as they are. An echo
// longer than about 80 characters is cut and ends in "…", so a megabyte of
// digits costs a line, not a screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Characters an echo keeps before it is cut; an escape counts its length.
inline constexpr std::size_t c_MaxEchoCharacters = 80;

// The text escaped and cut, without quotes.
std::string EscapedText(std::string_view text, std::size_t maxCharacters = c_MaxEchoCharacters);
// The text escaped, cut and in double quotes: "a\x00b".
std::string QuotedText(std::string_view text, std::size_t maxCharacters = c_MaxEchoCharacters);

}  // namespace platform

/*
 * Keeps one bit per key for the current frame and a table that ties names to indices. BeginFrame
 * clears the bits and Press sets them, so a press must come after BeginFrame to be seen in that
 * frame. Queries by name look up the index first and then test its bit.
 */
#include "platform/device/keyboard.h"

#include <array>
#include <bitset>

namespace platform {
namespace {

// A key's position is its index: "A" is 0, "0" is 26, "Space" is 36 and "Delete" is 61. Reordering
// the names changes what every index means.
constexpr std::array<std::string_view, Keyboard::c_KeyCount> c_KeyNames = {
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "Space",
    "Return",
    "Escape",
    "Tab",
    "Backspace",
    "UpArrow",
    "DownArrow",
    "LeftArrow",
    "RightArrow",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "LeftShift",
    "RightShift",
    "LeftControl",
    "RightControl",
    "Delete",
};
// An array given too few names leaves the rest empty, so this catches a raised c_KeyCount without
// a new name.
static_assert(!c_KeyNames.back().empty(), "every key needs a name");

std::bitset<Keyboard::c_KeyCount>& DownKeys() {
    static std::bitset<Keyboard::c_KeyCount> down;
    return down;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal lengths are checked first because the loop indexes both names.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

}  // namespace

std::optional<int> Keyboard::KeyIndex(std::string_view name) {
    for (int i = 0; i < c_KeyCount; ++i)
        if (SameName(c_KeyNames[static_cast<std::size_t>(i)], name)) return i;
    return std::nullopt;
}

std::string_view Keyboard::KeyName(int index) {
    if (index < 0 || index >= c_KeyCount) return {};
    return c_KeyNames[static_cast<std::size_t>(index)];
}

bool Keyboard::GetKeyDown(std::string_view name) {
    const std::optional<int> index = KeyIndex(name);
    return index && GetKeyDown(*index);
}

bool Keyboard::GetKeyDown(int index) {
    // The range is tested first because bitset::test throws beyond its size.
    return index >= 0 && index < c_KeyCount && DownKeys().test(static_cast<std::size_t>(index));
}

void Keyboard::BeginFrame() {
    DownKeys().reset();
}

void Keyboard::Press(int index) {
    if (index >= 0 && index < c_KeyCount) DownKeys().set(static_cast<std::size_t>(index));
}

}  // namespace platform

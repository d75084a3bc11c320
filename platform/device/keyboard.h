// The keyboard: which keys went down in the current frame.
//
// Keys are named as the game names them: the letters "A" to "Z", the digits
// "0" to "9", "Space", "Return", "Escape", "Tab", "Backspace", the arrows
// "UpArrow", "DownArrow", "LeftArrow", "RightArrow" and "F1" to "F12". Names
// are matched without regard to case. The input queue presses keys at the
// start of a frame (from a scenario script, or from a desktop window); the
// press is visible for that one frame.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

class Keyboard {
public:
    static constexpr int c_KeyCount = 62;

    // The key's index, or nothing when no key has this name.
    static std::optional<int> KeyIndex(std::string_view name);
    static bool IsKeyName(std::string_view name) { return KeyIndex(name).has_value(); }
    static std::string_view KeyName(int index);

    // True when the key went down in the current frame. Unknown names are
    // never down.
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyDown(int index);

    // Input side: a new frame begins (every key is up again), a key goes down.
    static void BeginFrame();
    static void Press(int index);
};

}  // namespace platform

// The kind of input the player is using, for texts that name its controls
// (a tutorial's "hold the trigger to fire"):
//
//   Touchpad     a headset's own touchpad: press, hold, swipe (the game's
//                first device, and what scripts and headless runs play)
//   Desktop      the mouse and the keyboard
//   Gamepad      a game controller at the desktop
//   Controllers  a headset's tracked controllers
//   Viewer       a phone in a viewer: one button, aimed with the head, and
//                nothing to swipe (the game offers gaze forms of the swipes)
//
// The front ends say which is in use, and change it as the player turns to
// another (the desktop: the last of mouse, keys or pad that gave input).
// Scripts set it with `device NAME`, and recordings write it when it
// changes, so a replay shows the texts the recorded run showed (and, for the
// viewer, plays its gaze forms). A device that a future front end brings
// takes its place at the end of the list, with a name of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

enum class InputDevice : std::uint8_t { Touchpad, Desktop, Gamepad, Controllers, Viewer };
inline constexpr int c_InputDeviceCount = 5;

class InputDevices {
public:
    static InputDevice Current();
    static void Set(InputDevice device);
    // Grows at every change, for texts that follow the device.
    static std::uint64_t Version();

    // "touchpad", "desktop", "gamepad", "controllers", "viewer".
    static std::string_view Name(InputDevice device);
    static std::optional<InputDevice> FromName(std::string_view name);
};

}  // namespace platform

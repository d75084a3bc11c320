// A text that names the controls of the device in use (InputDevices), in
// the player's language: one line for each device, each in English and in
// Japanese. It writes its text when it is created and again whenever the
// player turns to another device, so that a tutorial says "click" at the
// desktop, "press A" with a gamepad and "pull the trigger" with a headset's
// controllers, and keeps the touchpad's words in a headset with a touchpad.
//
// The lines are views of texts that outlive the component (the tables of
// the game's texts). The scene object must carry a Text added before it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/core/component.h"
#include "platform/device/input_device.h"

namespace platform {
class Text;
}

class UIDeviceText : public platform::Component {
public:
    struct Line {
        std::string_view english;
        std::string_view japanese;
    };
    // In the order of platform::InputDevice.
    using Lines = std::array<Line, platform::c_InputDeviceCount>;

    explicit UIDeviceText(const Lines& lines) : m_Lines(lines) {}

    // The line for `device` in the system's language.
    std::string_view For(platform::InputDevice device) const;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void Apply();

    Lines m_Lines;
    platform::Text* m_Text = nullptr;
    std::uint64_t m_Version = 0;
};

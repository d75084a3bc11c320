/*
 * Keeps the input device in use as one process-wide value beside a change counter, and maps
 * devices to names and back through a single table.
 */
#include "platform/device/input_device.h"

#include <array>

namespace platform {
namespace {

InputDevice g_Device = InputDevice::Touchpad;
std::uint64_t g_Version = 0;

// In the enum's order: Name indexes the table by the enum value, and FromName casts the index
// back.
constexpr std::array<std::string_view, c_InputDeviceCount> c_Names{"touchpad", "desktop", "gamepad",
                                                                   "controllers", "viewer"};

}  // namespace

InputDevice InputDevices::Current() {
    return g_Device;
}

void InputDevices::Set(InputDevice device) {
    // Setting the same device again leaves the version alone, so texts that follow it see real
    // changes only.
    if (device == g_Device) return;
    g_Device = device;
    ++g_Version;
}

std::uint64_t InputDevices::Version() {
    return g_Version;
}

std::string_view InputDevices::Name(InputDevice device) {
    return c_Names[static_cast<std::size_t>(device)];
}

std::optional<InputDevice> InputDevices::FromName(std::string_view name) {
    for (std::size_t i = 0; i < c_Names.size(); ++i)
        if (c_Names[i] == name) return static_cast<InputDevice>(i);
    return std::nullopt;
}

}  // namespace platform

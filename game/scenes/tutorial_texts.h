// The texts of the three tutorials' slides, in English and Japanese, for
// each kind of input (platform::InputDevice): a headset's touchpad (the
// game's own words), the desktop's mouse and keys, a gamepad, a headset's
// controllers and a phone in a viewer. A slide that names no control has one text for all. A new
// device takes one more column in every table, in the device's order.
#pragma once

#include <span>

#include "game/ui/ui_device_text.h"

namespace tutorial_texts {

using Slide = UIDeviceText::Lines;

std::span<const Slide> Title();
std::span<const Slide> Loby();
std::span<const Slide> Battle();

}  // namespace tutorial_texts

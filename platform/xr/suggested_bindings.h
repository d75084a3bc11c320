// The controllers the game knows and what it binds on each, suggested to the
// runtime for both hands. Every profile binds the grip pose (the remote's
// place and aim) and the haptic output; the rest is by the table:
//
//   select   the touchpad press: a trigger, a trackpad click, a select button
//   swipe    a stick or pad whose flick swipes (none on the simple controller)
//   menu     recentring the view
//
// A runtime that knows none of these still binds the simple controller,
// which every runtime must support.
#pragma once

#include <span>
#include <string_view>

namespace platform {

struct SuggestedProfile {
    std::string_view profile;
    std::span<const std::string_view> select;
    std::span<const std::string_view> swipe;
    std::span<const std::string_view> menu;
};

// Paths under each hand ("/input/trigger/click"); grip and haptic are common.
std::span<const SuggestedProfile> SuggestedProfiles();
inline constexpr std::string_view c_GripPath = "/input/grip/pose";
inline constexpr std::string_view c_HapticPath = "/output/haptic";

}  // namespace platform

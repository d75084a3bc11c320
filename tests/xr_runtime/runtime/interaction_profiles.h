// The controllers' interaction profiles: which input and output paths each
// profile the runtime knows has, how a suggested binding resolves to one of
// the simulated controller's sources, and what a source reads from the
// scripted hand.
//
// The simulated controller has every source any known profile names, so it
// can present itself as any of them. Bindings for profiles outside the table
// are accepted when their paths are well formed (an application suggests for
// many controllers at once) but never become active.
#pragma once

#include <openxr/openxr.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "script.h"

namespace xr_runtime {

enum class Source {
    SelectClick,
    MenuClick,
    SystemClick,
    SystemTouch,
    AClick,
    ATouch,
    BClick,
    BTouch,
    TriggerValue,
    TriggerClick,
    TriggerTouch,
    SqueezeValue,
    SqueezeClick,
    SqueezeForce,
    Thumbstick,
    ThumbstickX,
    ThumbstickY,
    ThumbstickClick,
    ThumbstickTouch,
    Trackpad,
    TrackpadX,
    TrackpadY,
    TrackpadClick,
    TrackpadTouch,
    TrackpadForce,
    GripPose,
    AimPose,
    Haptic,
};

enum class SourceKind { Boolean, Float, Vector2, Pose, Haptic };

struct InteractionProfile {
    std::string_view path;
    std::string_view localizedName;
    // Component paths under each hand ("/input/select/click").
    std::span<const std::string_view> components;
};

// The known profiles, in the order the runtime prefers them.
std::span<const InteractionProfile> KnownProfiles();
const InteractionProfile* FindProfile(std::string_view path);

// A path string the API accepts: "/" then components of a-z, 0-9, "-", "_"
// and ".", no empty component, no trailing "/", under the length limit.
bool IsWellFormedPath(std::string_view path);
// "/interaction_profiles/<vendor>/<type>".
bool IsWellFormedProfilePath(std::string_view path);
// The top-level user paths an action may name as subaction paths.
bool IsTopLevelUserPath(std::string_view path);

// Whether `binding` (a full path such as "/user/hand/left/input/trigger/value",
// or an identifier such as "/user/hand/left/input/trigger") is valid for
// `profilePath`: listed for a known profile, well formed for another.
bool IsValidBinding(std::string_view profilePath, std::string_view binding);

struct ResolvedBinding {
    int hand = 0;  // 0 left, 1 right
    Source source = Source::SelectClick;
    std::string componentPath;  // the full path of the source bound
};
// What `binding` of `profile` binds for an action of `type`; nothing when the
// types do not fit (a vector action on a button).
std::optional<ResolvedBinding> ResolveBinding(const InteractionProfile& profile, std::string_view binding,
                                              XrActionType type);

// 0 or 1 for a hand's user path, else -1.
int HandOfUserPath(std::string_view path);
const char* HandUserPath(int hand);

SourceKind KindOf(Source source);
// A button reads 0 or 1; a vector its length.
float ScalarValue(Source source, const HandInput& hand);
glm::vec2 VectorValue(Source source, const HandInput& hand);

// The names xrGetInputSourceLocalizedName reports: "Left Hand", "Trigger".
std::string LocalizedComponentName(std::string_view componentPath);

}  // namespace xr_runtime

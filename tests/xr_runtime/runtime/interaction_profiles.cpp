/*
 * Turns binding path strings into sources of the simulated controller and reads those sources from
 * a hand's scripted input. A full path is split into a hand and a component path, which is matched
 * against the profile's list, either exactly or as an identifier with components under it. An
 * identifier is narrowed to one component by the action's type, then looked up in kComponents and
 * checked against that type. The tables and the functions share no mutable state, so calls may
 * come in any order.
 */
#include "interaction_profiles.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace xr_runtime {
namespace {

struct ComponentSource {
    std::string_view path;
    Source source;
};

// Every component the simulated controller has, under each hand.
constexpr ComponentSource kComponents[] = {
    {"/input/select/click", Source::SelectClick},
    {"/input/menu/click", Source::MenuClick},
    {"/input/system/click", Source::SystemClick},
    {"/input/system/touch", Source::SystemTouch},
    {"/input/a/click", Source::AClick},
    {"/input/a/touch", Source::ATouch},
    {"/input/b/click", Source::BClick},
    {"/input/b/touch", Source::BTouch},
    {"/input/trigger/value", Source::TriggerValue},
    {"/input/trigger/click", Source::TriggerClick},
    {"/input/trigger/touch", Source::TriggerTouch},
    {"/input/squeeze/value", Source::SqueezeValue},
    {"/input/squeeze/click", Source::SqueezeClick},
    {"/input/squeeze/force", Source::SqueezeForce},
    {"/input/thumbstick", Source::Thumbstick},
    {"/input/thumbstick/x", Source::ThumbstickX},
    {"/input/thumbstick/y", Source::ThumbstickY},
    {"/input/thumbstick/click", Source::ThumbstickClick},
    {"/input/thumbstick/touch", Source::ThumbstickTouch},
    {"/input/trackpad", Source::Trackpad},
    {"/input/trackpad/x", Source::TrackpadX},
    {"/input/trackpad/y", Source::TrackpadY},
    {"/input/trackpad/click", Source::TrackpadClick},
    {"/input/trackpad/touch", Source::TrackpadTouch},
    {"/input/trackpad/force", Source::TrackpadForce},
    {"/input/grip/pose", Source::GripPose},
    {"/input/aim/pose", Source::AimPose},
    {"/output/haptic", Source::Haptic},
};

// The profile lists name leaves, not parents such as "/input/thumbstick", which are recognised as
// identifiers instead. Each path listed here also needs a row in kComponents, or ResolveBinding
// finds no source for it.
constexpr std::string_view kIndexComponents[] = {
    "/input/system/click",  "/input/system/touch",     "/input/a/click",          "/input/a/touch",
    "/input/b/click",       "/input/b/touch",          "/input/squeeze/value",    "/input/squeeze/force",
    "/input/trigger/click", "/input/trigger/value",    "/input/trigger/touch",    "/input/thumbstick/x",
    "/input/thumbstick/y",  "/input/thumbstick/click", "/input/thumbstick/touch", "/input/trackpad/x",
    "/input/trackpad/y",    "/input/trackpad/force",   "/input/trackpad/touch",   "/input/grip/pose",
    "/input/aim/pose",      "/output/haptic",
};
// The squeeze has a click and no value here, so a float action bound to "/input/squeeze" gets the
// click and reads 0 or 1.
constexpr std::string_view kMotionComponents[] = {
    "/input/menu/click",     "/input/squeeze/click",    "/input/trigger/value", "/input/thumbstick/x",
    "/input/thumbstick/y",   "/input/thumbstick/click", "/input/trackpad/x",    "/input/trackpad/y",
    "/input/trackpad/click", "/input/trackpad/touch",   "/input/grip/pose",     "/input/aim/pose",
    "/output/haptic",
};
constexpr std::string_view kViveComponents[] = {
    "/input/system/click",   "/input/squeeze/click", "/input/menu/click", "/input/trigger/click",
    "/input/trigger/value",  "/input/trackpad/x",    "/input/trackpad/y", "/input/trackpad/click",
    "/input/trackpad/touch", "/input/grip/pose",     "/input/aim/pose",   "/output/haptic",
};
constexpr std::string_view kSimpleComponents[] = {
    "/input/select/click", "/input/menu/click", "/input/grip/pose", "/input/aim/pose", "/output/haptic",
};

// The order matters to callers: KnownProfiles hands out this array as it stands, as the order of
// preference.
constexpr InteractionProfile kProfiles[] = {
    {"/interaction_profiles/valve/index_controller", "Index Controller", kIndexComponents},
    {"/interaction_profiles/microsoft/motion_controller", "Motion Controller", kMotionComponents},
    {"/interaction_profiles/htc/vive_controller", "Vive Controller", kViveComponents},
    {"/interaction_profiles/khr/simple_controller", "Simple Controller", kSimpleComponents},
};

// The index is the hand number used throughout: 0 left, 1 right.
constexpr std::string_view kHandPaths[] = {"/user/hand/left", "/user/hand/right"};

// substr stops at the end of the text, so a text shorter than the prefix compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Splits "/user/hand/left/input/trigger" into the hand and "/input/trigger".
bool SplitHand(std::string_view binding, int& hand, std::string_view& rest) {
    for (int h = 0; h < 2; ++h) {
        const std::string_view user = kHandPaths[h];
        // The slash after the hand keeps "/user/hand/leftover/input/a" from passing as the left
        // hand, and the size test makes that index valid. A bare "/user/hand/left" fails too. On
        // failure both outputs are left untouched.
        if (StartsWith(binding, user) && binding.size() > user.size() && binding[user.size()] == '/') {
            hand = h;
            rest = binding.substr(user.size());
            return true;
        }
    }
    return false;
}

bool Lists(const InteractionProfile& profile, std::string_view component) {
    return std::find(profile.components.begin(), profile.components.end(), component) !=
           profile.components.end();
}

// An identifier path ("/input/trigger") names the components under it.
bool IsIdentifierOf(const InteractionProfile& profile, std::string_view identifier) {
    // The match must end at a slash: "/input/trigger" is an identifier of "/input/trigger/value",
    // while "/input/trig" is not.
    return std::any_of(profile.components.begin(), profile.components.end(), [&](std::string_view c) {
        return c.size() > identifier.size() && StartsWith(c, identifier) && c[identifier.size()] == '/';
    });
}

std::optional<Source> SourceOf(std::string_view component) {
    for (const ComponentSource& c : kComponents)
        if (c.path == component) return c.source;
    return std::nullopt;
}

// Boolean and float actions each accept both button and analog sources, so a trigger value can
// drive a boolean action. Vector, pose and haptic sources fit just their own action type.
bool Fits(SourceKind kind, XrActionType type) {
    switch (type) {
        case XR_ACTION_TYPE_BOOLEAN_INPUT:
        case XR_ACTION_TYPE_FLOAT_INPUT:
            return kind == SourceKind::Boolean || kind == SourceKind::Float;
        case XR_ACTION_TYPE_VECTOR2F_INPUT:
            return kind == SourceKind::Vector2;
        case XR_ACTION_TYPE_POSE_INPUT:
            return kind == SourceKind::Pose;
        case XR_ACTION_TYPE_VIBRATION_OUTPUT:
            return kind == SourceKind::Haptic;
        default:
            return false;
    }
}

// The component an identifier binding picks for an action type.
std::optional<std::string> PickComponent(const InteractionProfile& profile, std::string_view identifier,
                                         XrActionType type) {
    const auto listed = [&](std::string_view leaf) -> std::optional<std::string> {
        std::string path = std::string(identifier) + "/" + std::string(leaf);
        if (Lists(profile, path)) return path;
        return std::nullopt;
    };
    // The first leaf the profile lists wins. For a boolean action on the index controller,
    // "/input/trigger" gives click, "/input/squeeze" has no click and gives value, and
    // "/input/trackpad" has neither and gives force.
    static constexpr std::string_view kBooleanOrder[] = {"click", "value", "force", "touch"};
    // Analog leaves come first, so the index controller's trigger gives value for a float action.
    // Its thumbstick lists neither value nor force, so "/input/thumbstick" falls through to click.
    static constexpr std::string_view kFloatOrder[] = {"value", "force", "click", "touch"};
    static constexpr std::string_view kPoseOrder[] = {"pose"};
    std::span<const std::string_view> order;
    switch (type) {
        case XR_ACTION_TYPE_BOOLEAN_INPUT:
            order = kBooleanOrder;
            break;
        case XR_ACTION_TYPE_FLOAT_INPUT:
            order = kFloatOrder;
            break;
        case XR_ACTION_TYPE_VECTOR2F_INPUT:
            // A vector takes the parent path itself, provided both axes are listed. kComponents
            // has rows for "/input/thumbstick" and "/input/trackpad", so the result still finds a
            // source.
            if (listed("x") && listed("y")) return std::string(identifier);
            return std::nullopt;
        case XR_ACTION_TYPE_POSE_INPUT:
            order = kPoseOrder;
            break;
        // Vibration actions end here: a haptic output has to be bound by its full path,
        // "/output/haptic", which is matched before this function is reached.
        default:
            return std::nullopt;
    }
    for (std::string_view leaf : order)
        if (auto path = listed(leaf)) return path;
    return std::nullopt;
}

}  // namespace

// The span, like the pointer from FindProfile, refers to a constant table and stays valid for the
// whole run.
std::span<const InteractionProfile> KnownProfiles() {
    return kProfiles;
}

const InteractionProfile* FindProfile(std::string_view path) {
    for (const InteractionProfile& profile : kProfiles)
        if (profile.path == path) return &profile;
    return nullptr;
}

bool IsWellFormedPath(std::string_view path) {
    // The emptiness test must come first, as front and back need a character. The length limit
    // counts the terminating null, hence >= and not >. A lone "/" fails as a trailing slash.
    if (path.empty() || path.size() >= XR_MAX_PATH_LENGTH || path.front() != '/' || path.back() == '/')
        return false;
    size_t start = 1;
    while (start <= path.size()) {
        // For the last component find returns npos, which min turns into the path's length; start
        // then passes the end and the loop stops. "/user/head" has 10 characters: the parts are 1
        // to 5 and 6 to 10, then start is 11.
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        // An empty part comes from a double slash. The dot names need their own test because a dot
        // is an accepted character.
        if (part.empty() || part == "." || part == "..") return false;
        for (const char c : part) {
            const bool ok =
                (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
            if (!ok) return false;
        }
        start = end + 1;
    }
    return true;
}

bool IsWellFormedProfilePath(std::string_view path) {
    constexpr std::string_view prefix = "/interaction_profiles/";
    if (!IsWellFormedPath(path) || !StartsWith(path, prefix)) return false;
    const std::string_view rest = path.substr(prefix.size());
    // One slash in the rest means two parts, and the check above has already ruled out empty ones:
    // "htc/vive_controller" passes, "htc" alone does not.
    return std::count(rest.begin(), rest.end(), '/') == 1;
}

bool IsTopLevelUserPath(std::string_view path) {
    return path == "/user/hand/left" || path == "/user/hand/right" || path == "/user/head" ||
           path == "/user/gamepad" || path == "/user/treadmill";
}

bool IsValidBinding(std::string_view profilePath, std::string_view binding) {
    if (!IsWellFormedPath(binding)) return false;
    // A known profile is held to its own list and to the two hands. The action's type plays no
    // part here; ResolveBinding checks that the types fit.
    if (const InteractionProfile* profile = FindProfile(profilePath)) {
        int hand = 0;
        std::string_view rest;
        if (!SplitHand(binding, hand, rest)) return false;
        return Lists(*profile, rest) || IsIdentifierOf(*profile, rest);
    }
    // /user/<...>/input|output/<identifier>[/<component>]
    if (!StartsWith(binding, "/user/")) return false;
    for (std::string_view kind : {"/input/", "/output/"}) {
        const size_t at = binding.find(kind);
        // "/user/" is 6 characters long, so a match before position 6 has no user path in front of
        // it: in "/user/input/a" it is at 5 and is refused. In
        // "/user/hand/left/input/trigger/value" it is at 15.
        if (at == std::string_view::npos || at < 6) continue;
        const std::string_view tail = binding.substr(at + kind.size());
        // At most one slash may follow: "trigger" and "trigger/value" pass, "trigger/value/x" does
        // not.
        if (std::count(tail.begin(), tail.end(), '/') <= 1) return true;
    }
    return false;
}

std::optional<ResolvedBinding> ResolveBinding(const InteractionProfile& profile, std::string_view binding,
                                              XrActionType type) {
    ResolvedBinding out;
    std::string_view rest;
    if (!SplitHand(binding, out.hand, rest)) return std::nullopt;
    std::string component;
    // An exact component is taken as it is, whatever the type; the Fits test below then refuses a
    // mismatch, such as a vector action on "/input/trigger/value".
    if (Lists(profile, rest)) {
        component = std::string(rest);
    } else if (IsIdentifierOf(profile, rest)) {
        auto picked = PickComponent(profile, rest, type);
        if (!picked) return std::nullopt;
        component = std::move(*picked);
    } else {
        return std::nullopt;
    }
    const std::optional<Source> source = SourceOf(component);
    if (!source || !Fits(KindOf(*source), type)) return std::nullopt;
    out.source = *source;
    // The path names the component picked, not the one suggested: a float action on
    // "/user/hand/right/input/squeeze" of the motion controller reports
    // "/user/hand/right/input/squeeze/click".
    out.componentPath = std::string(kHandPaths[out.hand]) + component;
    return out;
}

int HandOfUserPath(std::string_view path) {
    if (path == kHandPaths[0]) return 0;
    if (path == kHandPaths[1]) return 1;
    return -1;
}

// Any number but 0 gives the right hand, so a -1 from HandOfUserPath must be caught before calling
// this.
const char* HandUserPath(int hand) {
    return hand == 0 ? "/user/hand/left" : "/user/hand/right";
}

SourceKind KindOf(Source source) {
    switch (source) {
        case Source::TriggerValue:
        case Source::SqueezeValue:
        case Source::SqueezeForce:
        case Source::ThumbstickX:
        case Source::ThumbstickY:
        case Source::TrackpadX:
        case Source::TrackpadY:
        case Source::TrackpadForce:
            return SourceKind::Float;
        case Source::Thumbstick:
        case Source::Trackpad:
            return SourceKind::Vector2;
        case Source::GripPose:
        case Source::AimPose:
            return SourceKind::Pose;
        case Source::Haptic:
            return SourceKind::Haptic;
        // Clicks and touches land here. A new source that is not a button needs its own case
        // above, or it is treated as a boolean.
        default:
            return SourceKind::Boolean;
    }
}

float ScalarValue(Source source, const HandInput& hand) {
    const auto button = [](bool pressed) { return pressed ? 1.0f : 0.0f; };
    // Touch is not scripted separately: a trackpad off its centre counts as touched, and so does
    // one clicked at exactly (0, 0).
    const bool trackpadTouched = hand.trackpadClick || hand.trackpad != glm::vec2(0.0f);
    switch (source) {
        case Source::SelectClick:
            return button(hand.select);
        case Source::MenuClick:
            return button(hand.menu);
        case Source::SystemClick:
        case Source::SystemTouch:
            return button(hand.system);
        case Source::AClick:
        case Source::ATouch:
            return button(hand.a);
        case Source::BClick:
        case Source::BTouch:
            return button(hand.b);
        case Source::TriggerValue:
            return hand.TriggerValue();
        case Source::TriggerClick:
            // Clicks are derived from the analog value, with the threshold included: 0.5 reads as
            // pressed and 0.49 does not. Touch needs just a value above 0.
            return button(hand.TriggerValue() >= 0.5f);
        case Source::TriggerTouch:
            return button(hand.TriggerValue() > 0.0f);
        case Source::SqueezeValue:
        case Source::SqueezeForce:
            return hand.squeeze;
        case Source::SqueezeClick:
            return button(hand.squeeze >= 0.5f);
        case Source::ThumbstickX:
            return hand.thumbstick.x;
        case Source::ThumbstickY:
            return hand.thumbstick.y;
        case Source::ThumbstickClick:
            return button(hand.thumbstickClick);
        case Source::ThumbstickTouch:
            return button(hand.thumbstickClick || hand.thumbstick != glm::vec2(0.0f));
        case Source::TrackpadX:
            return hand.trackpad.x;
        case Source::TrackpadY:
            return hand.trackpad.y;
        case Source::TrackpadClick:
        // Force has no analog input behind it, so it follows the click and reads 0 or 1.
        case Source::TrackpadForce:
            return button(hand.trackpadClick);
        case Source::TrackpadTouch:
            return button(trackpadTouched);
        case Source::Thumbstick:
        case Source::Trackpad:
            // The length drops the direction: a stick at (0.6, 0.8) or (-0.6, -0.8) reads 1.
            return glm::length(VectorValue(source, hand));
        case Source::GripPose:
        case Source::AimPose:
        case Source::Haptic:
            return 0.0f;
    }
    // The switch has a case for each enumerator and no default, which lets a compiler warn when a
    // new source is left out.
    return 0.0f;
}

// Sources other than the two whole vectors give zero, single axes such as ThumbstickX included.
glm::vec2 VectorValue(Source source, const HandInput& hand) {
    if (source == Source::Thumbstick) return hand.thumbstick;
    if (source == Source::Trackpad) return hand.trackpad;
    return glm::vec2(0.0f);
}

std::string LocalizedComponentName(std::string_view componentPath) {
    // "/user/hand/left/input/trigger/value" -> "Trigger"
    for (std::string_view kind : {"/input/", "/output/"}) {
        const size_t at = componentPath.find(kind);
        if (at == std::string_view::npos) continue;
        std::string_view identifier = componentPath.substr(at + kind.size());
        // Without a further slash find returns npos and the whole identifier is kept, so
        // ".../input/trigger" and ".../input/trigger/value" give the same name.
        identifier = identifier.substr(0, identifier.find('/'));
        std::string name(identifier);
        // toupper is undefined for negative values other than EOF, which a plain char can hold,
        // hence the cast to unsigned char.
        if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        return name;
    }
    // A path with neither an input nor an output part comes back unchanged.
    return std::string(componentPath);
}

}  // namespace xr_runtime

/*
 * Turns the hand controllers of an OpenXR session into select, swipe, menu and pose state, and
 * sends vibration back. Create attaches the action set last, because OpenXR freezes a set and its
 * bindings once attached. Update then syncs once, reads both hands into the shared hand states and
 * picks the active hand, which Pulse uses to choose where to vibrate. The instance and session
 * handles are borrowed, so Destroy has to run while both still exist.
 */
#include "platform/xr/headset_controllers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/core/log.h"
#include "platform/xr/headset_runtime.h"
#include "platform/xr/headset_session.h"
#include "platform/xr/suggested_bindings.h"
#include "platform/xr/xr_pose.h"
#include "platform/xr/xr_result.h"
#include "platform/xr/xr_struct.h"

namespace platform {
namespace {

// Indexed by the value of Hand, so the order must follow the enum. The strings also serve as
// prefixes of the binding paths and as names in the log.
constexpr const char* c_HandNames[] = {"/user/hand/left", "/user/hand/right"};

// A zeroed pose has a quaternion of length 0, which OpenXR rejects; w = 1 makes it the unit
// quaternion for no rotation.
XrPosef Identity() {
    XrPosef pose{};
    pose.orientation.w = 1.0f;
    return pose;
}

// Cuts a long name to size - 1 characters so that the terminator fits: "gameplay" copies 8
// characters and puts the zero at out[8]. size must be at least 1, or size - 1 wraps round.
void CopyName(char* out, std::size_t size, std::string_view name) {
    const std::size_t length = std::min(name.size(), size - 1);
    std::memcpy(out, name.data(), length);
    out[length] = '\0';
}

}  // namespace

HeadsetControllers::~HeadsetControllers() {
    Destroy();
}

// Stops at the first failing call and leaves what was made so far in the members, where Destroy
// finds it. A second Create needs a Destroy before it, because the handles are simply overwritten.
bool HeadsetControllers::Create(const HeadsetRuntime& runtime, XrSession session, std::string& error) {
    m_Instance = runtime.Instance();
    m_Session = session;
    const auto fail = [&error](std::string_view call, XrResult result) {
        error = "--xr: " + XrCallFailure(call, result);
        return false;
    };
    for (int hand = 0; hand < c_HandCount; ++hand)
        if (const XrResult r = xrStringToPath(m_Instance, c_HandNames[hand], &m_HandPaths[hand]);
            XR_FAILED(r))
            return fail("xrStringToPath", r);

    auto setInfo = XrStruct<XrActionSetCreateInfo>(XR_TYPE_ACTION_SET_CREATE_INFO);
    CopyName(setInfo.actionSetName, sizeof setInfo.actionSetName, "gameplay");
    CopyName(setInfo.localizedActionSetName, sizeof setInfo.localizedActionSetName, "Gameplay");
    if (const XrResult r = xrCreateActionSet(m_Instance, &setInfo, &m_Set); XR_FAILED(r))
        return fail("xrCreateActionSet", r);

    struct ActionKind {
        XrAction* action;
        XrActionType type;
        std::string_view name;
        std::string_view localized;
    };
    // Each type has to agree with the call that reads the action in Update: OpenXR answers a
    // boolean query on a vector action with an error.
    const ActionKind actions[] = {
        {&m_Select, XR_ACTION_TYPE_BOOLEAN_INPUT, "select", "Select and fire"},
        {&m_Swipe, XR_ACTION_TYPE_VECTOR2F_INPUT, "swipe", "Swipe: reload, change weapon"},
        {&m_Grip, XR_ACTION_TYPE_POSE_INPUT, "grip", "Remote"},
        {&m_Menu, XR_ACTION_TYPE_BOOLEAN_INPUT, "menu", "Open the menu"},
        {&m_Haptic, XR_ACTION_TYPE_VIBRATION_OUTPUT, "haptic", "Vibration"},
    };
    for (const ActionKind& kind : actions) {
        auto info = XrStruct<XrActionCreateInfo>(XR_TYPE_ACTION_CREATE_INFO);
        info.actionType = kind.type;
        CopyName(info.actionName, sizeof info.actionName, kind.name);
        CopyName(info.localizedActionName, sizeof info.localizedActionName, kind.localized);
        // Declaring both hands here is what lets one action be queried, located or vibrated for a
        // single hand later.
        info.countSubactionPaths = c_HandCount;
        info.subactionPaths = m_HandPaths.data();
        if (const XrResult r = xrCreateAction(m_Set, &info, kind.action); XR_FAILED(r))
            return fail("xrCreateAction", r);
    }
    // Comes after the actions, whose handles the bindings hold, and before the attach, after which
    // the runtime refuses new suggestions.
    if (!SuggestBindings(runtime, error)) return false;

    for (int hand = 0; hand < c_HandCount; ++hand) {
        auto info = XrStruct<XrActionSpaceCreateInfo>(XR_TYPE_ACTION_SPACE_CREATE_INFO);
        info.action = m_Grip;
        info.subactionPath = m_HandPaths[hand];
        info.poseInActionSpace = Identity();
        if (const XrResult r = xrCreateActionSpace(m_Session, &info, &m_GripSpaces[hand]); XR_FAILED(r))
            return fail("xrCreateActionSpace", r);
    }
    auto attach = XrStruct<XrSessionActionSetsAttachInfo>(XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO);
    attach.countActionSets = 1;
    attach.actionSets = &m_Set;
    if (const XrResult r = xrAttachSessionActionSets(m_Session, &attach); XR_FAILED(r))
        return fail("xrAttachSessionActionSets", r);
    return true;
}

// Offers the runtime one list of bindings per profile and succeeds when at least one list is
// taken. A profile with two select components, one swipe and one menu makes six with grip and
// haptic, so 12 bindings over two hands.
bool HeadsetControllers::SuggestBindings(const HeadsetRuntime& runtime, std::string& error) {
    std::vector<XrActionSuggestedBinding> bindings;
    int accepted = 0;
    for (const SuggestedProfile& profile : SuggestedProfiles()) {
        bindings.clear();
        // Turns false when a path of the profile cannot be made; the list may then hold a null
        // path, so the whole profile is skipped.
        bool known = true;
        const auto add = [&](XrAction action, std::string_view component) {
            for (const char* hand : c_HandNames) {
                const std::string path = fmt::format("{}{}", hand, component);
                XrPath xrPath = XR_NULL_PATH;
                if (XR_FAILED(xrStringToPath(m_Instance, path.c_str(), &xrPath))) known = false;
                bindings.push_back({action, xrPath});
            }
        };
        for (std::string_view component : profile.select)
            add(m_Select, component);
        for (std::string_view component : profile.swipe)
            add(m_Swipe, component);
        for (std::string_view component : profile.menu)
            add(m_Menu, component);
        add(m_Grip, c_GripPath);
        add(m_Haptic, c_HapticPath);

        XrPath profilePath = XR_NULL_PATH;
        const std::string name(profile.profile);
        if (!known || XR_FAILED(xrStringToPath(m_Instance, name.c_str(), &profilePath))) continue;
        auto suggested =
            XrStruct<XrInteractionProfileSuggestedBinding>(XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING);
        suggested.interactionProfile = profilePath;
        suggested.countSuggestedBindings = static_cast<std::uint32_t>(bindings.size());
        suggested.suggestedBindings = bindings.data();
        const XrResult result = xrSuggestInteractionProfileBindings(m_Instance, &suggested);
        if (XR_SUCCEEDED(result)) {
            ++accepted;
        } else {
            // A runtime need not know every controller; it says so this way.
            Log::Info(fmt::format("Headset: no bindings for {}: {}", profile.profile,
                                  XrCallFailure("xrSuggestInteractionProfileBindings", result)));
        }
    }
    if (accepted == 0) {
        error =
            fmt::format("--xr: the OpenXR runtime ({}) took the bindings of none of the game's controllers",
                        runtime.Description());
        return false;
    }
    return true;
}

// Can run more than once, as the destructor calls it again: released handles are nulled. The null
// handles also make Update, Pulse and LogProfiles return early afterwards.
void HeadsetControllers::Destroy() {
    for (XrSpace& space : m_GripSpaces) {
        if (space != XR_NULL_HANDLE) xrDestroySpace(space);
        space = XR_NULL_HANDLE;
    }
    // Destroying the set destroys its actions.
    if (m_Set != XR_NULL_HANDLE) xrDestroyActionSet(m_Set);
    m_Set = XR_NULL_HANDLE;
    m_Select = m_Swipe = m_Grip = m_Menu = m_Haptic = XR_NULL_HANDLE;
    m_Session = XR_NULL_HANDLE;
}

void HeadsetControllers::Update(const HeadsetSession& session) {
    // The one-frame events are cleared before the early return, so a skipped frame cannot repeat
    // the last press or swipe. The other hand state keeps its values then.
    for (HandState& hand : m_Hands) {
        hand.selectPressed = false;
        hand.swipe = InputQueue::Swipe::None;
        hand.menuPressed = false;
    }
    if (m_Set == XR_NULL_HANDLE || !session.InFrame()) return;
    const XrActiveActionSet active{m_Set, XR_NULL_PATH};
    auto sync = XrStruct<XrActionsSyncInfo>(XR_TYPE_ACTIONS_SYNC_INFO);
    sync.countActiveActionSets = 1;
    sync.activeActionSets = &active;
    // The result is compared with XR_SUCCESS itself, because XR_SESSION_NOT_FOCUSED is a success
    // code too and would pass XR_SUCCEEDED.
    const XrResult synced = xrSyncActions(m_Session, &sync);
    // Not focused, the actions are all inactive: nothing is held.
    m_Focused = synced == XR_SUCCESS;

    std::optional<Hand> used;
    std::array<bool, c_HandCount> tracked{};
    for (int i = 0; i < c_HandCount; ++i) {
        HandState& hand = m_Hands[i];
        auto get = XrStruct<XrActionStateGetInfo>(XR_TYPE_ACTION_STATE_GET_INFO);
        get.subactionPath = m_HandPaths[i];

        auto select = XrStruct<XrActionStateBoolean>(XR_TYPE_ACTION_STATE_BOOLEAN);
        get.action = m_Select;
        const bool held = m_Focused && XR_SUCCEEDED(xrGetActionStateBoolean(m_Session, &get, &select)) &&
                          select.isActive && select.currentState;
        // A press is the step from released to held, so this must run before the next line
        // overwrites the previous frame's value. Held as no, yes, yes, no gives selectPressed as
        // no, yes, no, no.
        hand.selectPressed = held && !hand.select;
        hand.select = held;

        auto menu = XrStruct<XrActionStateBoolean>(XR_TYPE_ACTION_STATE_BOOLEAN);
        get.action = m_Menu;
        hand.menuPressed = m_Focused && XR_SUCCEEDED(xrGetActionStateBoolean(m_Session, &get, &menu)) &&
                           menu.isActive && menu.currentState && menu.changedSinceLastSync;

        auto swipe = XrStruct<XrActionStateVector2f>(XR_TYPE_ACTION_STATE_VECTOR2F);
        get.action = m_Swipe;
        // The detector is fed a centred stick when there is no reading, so losing focus looks like
        // letting go.
        Vector2 stick(0, 0);
        if (m_Focused && XR_SUCCEEDED(xrGetActionStateVector2f(m_Session, &get, &swipe)) && swipe.isActive)
            stick = {swipe.currentState.x, swipe.currentState.y};
        hand.swipe = m_Swipes[i].Update(stick);

        auto location = XrStruct<XrSpaceLocation>(XR_TYPE_SPACE_LOCATION);
        const XrSpaceLocationFlags needed =
            XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT;
        // xrLocateSpace can succeed without knowing the pose, so the flags decide; both position
        // and orientation must be valid before the pose is used.
        hand.tracked = XR_SUCCEEDED(xrLocateSpace(m_GripSpaces[i], session.PlaySpace(), session.DisplayTime(),
                                                  &location)) &&
                       (location.locationFlags & needed) == needed;
        if (hand.tracked) hand.grip = FromXr(location.pose);
        tracked[i] = hand.tracked;
        // When both hands act in one frame the right one wins, because it is visited last.
        if (hand.selectPressed || hand.swipe != InputQueue::Swipe::None) used = static_cast<Hand>(i);
    }
    m_Active = ChooseActive(m_Active, used, tracked);
}

// Takes the first tracked hand among the one just used, the current one, right, then left. With
// current Right, used Left and only the right tracked, Left fails the first test and Right stays
// active.
std::optional<HeadsetControllers::Hand> HeadsetControllers::ChooseActive(
    std::optional<Hand> current, std::optional<Hand> used, const std::array<bool, c_HandCount>& tracked) {
    const auto isTracked = [&tracked](Hand hand) { return tracked[static_cast<int>(hand)]; };
    if (used && isTracked(*used)) return used;
    if (current && isTracked(*current)) return current;
    if (isTracked(Hand::Right)) return Hand::Right;
    if (isTracked(Hand::Left)) return Hand::Left;
    return std::nullopt;
}

// Leaves tracking, pose and the active hand alone. As select is cleared, a touchpad still held at
// the next focused Update counts as a new press.
void HeadsetControllers::Reset() {
    for (int i = 0; i < c_HandCount; ++i) {
        m_Hands[i].select = false;
        m_Hands[i].selectPressed = false;
        m_Hands[i].swipe = InputQueue::Swipe::None;
        m_Hands[i].menuPressed = false;
        m_Swipes[i].Reset();
    }
}

void HeadsetControllers::LogProfiles() const {
    if (m_Session == XR_NULL_HANDLE) return;
    for (int i = 0; i < c_HandCount; ++i) {
        auto state = XrStruct<XrInteractionProfileState>(XR_TYPE_INTERACTION_PROFILE_STATE);
        if (XR_FAILED(xrGetCurrentInteractionProfile(m_Session, m_HandPaths[i], &state))) continue;
        char name[XR_MAX_PATH_LENGTH] = "none";
        std::uint32_t length = 0;
        if (state.interactionProfile != XR_NULL_PATH)
            xrPathToString(m_Instance, state.interactionProfile, sizeof name, &length, name);
        Log::Info(fmt::format("Headset: {} holds {}", c_HandNames[i], name));
    }
}

void HeadsetControllers::Pulse(float strength, float seconds) {
    if (m_Haptic == XR_NULL_HANDLE || !m_Focused) return;
    auto vibration = XrStruct<XrHapticVibration>(XR_TYPE_HAPTIC_VIBRATION);
    vibration.amplitude = std::clamp(strength, 0.0f, 1.0f);
    // OpenXR counts durations in nanoseconds: 0.25 s becomes 250,000,000. The product is taken in
    // double to keep more digits than a float has.
    vibration.duration = static_cast<XrDuration>(static_cast<double>(seconds) * 1e9);
    // A length of zero or less becomes the request for the shortest pulse the device can make.
    if (vibration.duration <= 0) vibration.duration = XR_MIN_HAPTIC_DURATION;
    vibration.frequency = XR_FREQUENCY_UNSPECIFIED;
    for (int i = 0; i < c_HandCount; ++i) {
        if (m_Active && static_cast<int>(*m_Active) != i) continue;
        auto info = XrStruct<XrHapticActionInfo>(XR_TYPE_HAPTIC_ACTION_INFO);
        info.action = m_Haptic;
        info.subactionPath = m_HandPaths[i];
        xrApplyHapticFeedback(m_Session, &info, reinterpret_cast<const XrHapticBaseHeader*>(&vibration));
    }
}

}  // namespace platform

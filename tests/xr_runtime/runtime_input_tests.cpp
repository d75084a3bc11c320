// Actions: suggested bindings, attaching, synced states from the scripted
// controllers, action spaces and haptics.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "xr_test_client.h"
#include "xr_test_structs.h"

namespace xr_runtime::test {
namespace {

// Takes the action system from creation to feedback through plain OpenXR calls, with the hands
// played by a JSON timeline given to XrTestClient. The small helpers fill one request apiece and
// mostly return the raw result, so that tests can expect refusals too. Order carries the first
// test: actions and bindings come before the attach, which freezes them, and in the frame loop a
// frame comes before the sync, since it moves the timeline on. The second test walks a table with
// a new client per row. Haptics and accepted suggestions are read back from files in the client's
// output directory.
constexpr const char* kSimple = "/interaction_profiles/khr/simple_controller";
constexpr const char* kIndex = "/interaction_profiles/valve/index_controller";

XrActionSet MakeSet(XrTestClient& client, const char* name) {
    auto info = Typed<XrActionSetCreateInfo>(XR_TYPE_ACTION_SET_CREATE_INFO);
    std::strcpy(info.actionSetName, name);
    std::strcpy(info.localizedActionSetName, name);
    XrActionSet set = XR_NULL_HANDLE;
    EXPECT_EQ(xrCreateActionSet(client.Instance(), &info, &set), XR_SUCCESS);
    return set;
}

// Hands back the result instead of checking it, because some callers want a refusal. An empty
// subaction list makes an action that is asked about as a whole.
XrResult MakeAction(XrActionSet set, const char* name, XrActionType type,
                    const std::vector<XrPath>& subactions, XrAction& action) {
    auto info = Typed<XrActionCreateInfo>(XR_TYPE_ACTION_CREATE_INFO);
    std::strcpy(info.actionName, name);
    std::strcpy(info.localizedActionName, name);
    info.actionType = type;
    info.countSubactionPaths = static_cast<uint32_t>(subactions.size());
    info.subactionPaths = subactions.data();
    return xrCreateAction(set, &info, &action);
}

// The list stands for the profile's whole set of bindings, so a caller adding one must pass the
// others again.
XrResult Suggest(XrTestClient& client, const char* profile,
                 const std::vector<XrActionSuggestedBinding>& bindings) {
    auto info = Typed<XrInteractionProfileSuggestedBinding>(XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING);
    info.interactionProfile = client.Path(profile);
    info.countSuggestedBindings = static_cast<uint32_t>(bindings.size());
    info.suggestedBindings = bindings.data();
    return xrSuggestInteractionProfileBindings(client.Instance(), &info);
}

XrResult Attach(XrTestClient& client, XrActionSet set) {
    auto info = Typed<XrSessionActionSetsAttachInfo>(XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO);
    info.countActionSets = 1;
    info.actionSets = &set;
    return xrAttachSessionActionSets(client.Session(), &info);
}

XrResult Sync(XrTestClient& client, XrActionSet set) {
    // A null subaction path activates the set for all its subaction paths at once.
    XrActiveActionSet active{set, XR_NULL_PATH};
    auto info = Typed<XrActionsSyncInfo>(XR_TYPE_ACTIONS_SYNC_INFO);
    info.countActiveActionSets = 1;
    info.activeActionSets = &active;
    // The result goes out as it is, because XR_SESSION_NOT_FOCUSED is a success code and callers
    // must tell it from XR_SUCCESS.
    return xrSyncActions(client.Session(), &info);
}

// Reads the snapshot taken by the last sync, not the live button. With the default null subaction
// the bound hands are combined, and one pressed button is enough for true.
XrActionStateBoolean Boolean(XrTestClient& client, XrAction action, XrPath subaction = XR_NULL_PATH) {
    auto info = Typed<XrActionStateGetInfo>(XR_TYPE_ACTION_STATE_GET_INFO);
    info.action = action;
    info.subactionPath = subaction;
    auto state = Typed<XrActionStateBoolean>(XR_TYPE_ACTION_STATE_BOOLEAN);
    EXPECT_EQ(xrGetActionStateBoolean(client.Session(), &info, &state), XR_SUCCESS);
    return state;
}

XrResult Buzz(XrTestClient& client, XrAction action, XrPath subaction) {
    auto info = Typed<XrHapticActionInfo>(XR_TYPE_HAPTIC_ACTION_INFO);
    info.action = action;
    info.subactionPath = subaction;
    auto vibration = Typed<XrHapticVibration>(XR_TYPE_HAPTIC_VIBRATION);
    // The amplitude has an exact binary form, so the log can be compared with 0.75 without a
    // tolerance. The duration is in nanoseconds, which makes it 20 ms.
    vibration.amplitude = 0.75f;
    vibration.duration = 20000000;
    vibration.frequency = XR_FREQUENCY_UNSPECIFIED;
    return xrApplyHapticFeedback(client.Session(), &info,
                                 reinterpret_cast<const XrHapticBaseHeader*>(&vibration));
}

TEST(XrRuntimeActionTest, ScriptedControllersDriveActionsSpacesAndHaptics) {
    // A value lasts until a later entry changes it: select is down for frames 3 and 4 and up from
    // 5, the hand loses tracking from 6, and focus goes at 8.
    XrTestClient client(R"({"config": {"interaction_profile": "/interaction_profiles/khr/simple_controller"},
        "timeline": [
          {"frame": 3, "right": {"select": true, "pose": {"position": [0.3, 1.2, -0.4]}}},
          {"frame": 5, "right": {"select": false}},
          {"frame": 6, "right": {"tracked": false}},
          {"frame": 8, "session": "focus_lost"}]})");
    client.StartSession();
    const XrPath left = client.Path("/user/hand/left");
    const XrPath right = client.Path("/user/hand/right");
    const XrActionSet set = MakeSet(client, "gameplay");
    XrAction select = XR_NULL_HANDLE, pose = XR_NULL_HANDLE, buzz = XR_NULL_HANDLE, menu = XR_NULL_HANDLE;
    ASSERT_EQ(MakeAction(set, "select", XR_ACTION_TYPE_BOOLEAN_INPUT, {left, right}, select), XR_SUCCESS);
    ASSERT_EQ(MakeAction(set, "hand", XR_ACTION_TYPE_POSE_INPUT, {left, right}, pose), XR_SUCCESS);
    ASSERT_EQ(MakeAction(set, "buzz", XR_ACTION_TYPE_VIBRATION_OUTPUT, {left, right}, buzz), XR_SUCCESS);
    // Without subaction paths menu can be bound to a gamepad as well as to a hand, and the
    // suggestions below do both.
    ASSERT_EQ(MakeAction(set, "menu", XR_ACTION_TYPE_BOOLEAN_INPUT, {}, menu), XR_SUCCESS);
    XrAction unused = XR_NULL_HANDLE;
    // Names are unique within a set, whatever the subaction paths. The next two fail on other
    // grounds: capitals and spaces are not allowed in a name, and /user/hand is well formed but no
    // user path an action can take.
    EXPECT_EQ(MakeAction(set, "select", XR_ACTION_TYPE_BOOLEAN_INPUT, {}, unused), XR_ERROR_NAME_DUPLICATED);
    EXPECT_EQ(MakeAction(set, "Select Now", XR_ACTION_TYPE_BOOLEAN_INPUT, {}, unused),
              XR_ERROR_PATH_FORMAT_INVALID);
    EXPECT_EQ(MakeAction(set, "aim", XR_ACTION_TYPE_POSE_INPUT, {client.Path("/user/hand")}, unused),
              XR_ERROR_PATH_UNSUPPORTED);

    // Paths a profile does not have, or outside the action's subaction paths.
    const struct {
        const char* profile;
        XrAction action;
        const char* binding;
        XrResult result;
    } suggestions[] = {
        {kSimple, select, "/user/hand/left/input/trigger/value", XR_ERROR_PATH_UNSUPPORTED},
        {kSimple, select, "/user/hand/left/input/select/clik", XR_ERROR_PATH_UNSUPPORTED},
        {kSimple, menu, "/user/head/input/menu/click", XR_ERROR_PATH_UNSUPPORTED},
        {"/interaction_profiles/acme/pad", select, "/user/gamepad/input/a/click", XR_ERROR_PATH_UNSUPPORTED},
        {"/interaction_profiles/acme", select, "/user/hand/left/input/a/click", XR_ERROR_PATH_UNSUPPORTED},
        {"/interaction_profiles/acme/pad", menu, "/user/gamepad/input/start/click", XR_SUCCESS},
        {kSimple, select, "/user/hand/left/input/select", XR_SUCCESS},
    };
    // The refused rows are near misses: a trigger the simple controller lacks, a misspelt
    // component, the head for a hand, a gamepad that select's two hands rule out, and a profile
    // path without its last part. A well-formed profile the runtime does not know is still
    // accepted, and so is select without its click.
    for (const auto& s : suggestions)
        EXPECT_EQ(Suggest(client, s.profile, {{s.action, client.Path(s.binding)}}), s.result) << s.binding;
    // The last suggestion for a profile replaces the earlier ones.
    ASSERT_EQ(Suggest(client, kSimple,
                      {{select, client.Path("/user/hand/left/input/select/click")},
                       {select, client.Path("/user/hand/right/input/select/click")},
                       {pose, client.Path("/user/hand/left/input/grip/pose")},
                       {pose, client.Path("/user/hand/right/input/grip/pose")},
                       {buzz, client.Path("/user/hand/left/output/haptic")},
                       {buzz, client.Path("/user/hand/right/output/haptic")},
                       {menu, client.Path("/user/hand/right/input/menu/click")}}),
              XR_SUCCESS);

    auto profile = Typed<XrInteractionProfileState>(XR_TYPE_INTERACTION_PROFILE_STATE);
    EXPECT_EQ(xrGetCurrentInteractionProfile(client.Session(), right, &profile),
              XR_ERROR_ACTIONSET_NOT_ATTACHED);
    EXPECT_EQ(Sync(client, set), XR_ERROR_ACTIONSET_NOT_ATTACHED);
    ASSERT_EQ(Attach(client, set), XR_SUCCESS);
    // The attach freezes the set and its bindings: a second attach, a new suggestion and a new
    // action are refused with the same code.
    EXPECT_EQ(Attach(client, set), XR_ERROR_ACTIONSETS_ALREADY_ATTACHED);
    EXPECT_EQ(Suggest(client, kSimple, {{select, client.Path("/user/hand/left/input/select/click")}}),
              XR_ERROR_ACTIONSETS_ALREADY_ATTACHED);
    EXPECT_EQ(MakeAction(set, "late", XR_ACTION_TYPE_BOOLEAN_INPUT, {}, unused),
              XR_ERROR_ACTIONSETS_ALREADY_ATTACHED);
    // The attach settles the profile and queues the change event, so it must be polled before the
    // counter is read. No frame is needed for this.
    client.Poll();
    EXPECT_EQ(client.profileChanges, 1);
    ASSERT_EQ(xrGetCurrentInteractionProfile(client.Session(), right, &profile), XR_SUCCESS);
    EXPECT_EQ(profile.interactionProfile, client.Path(kSimple));

    uint32_t count = 0;
    auto sources =
        Typed<XrBoundSourcesForActionEnumerateInfo>(XR_TYPE_BOUND_SOURCES_FOR_ACTION_ENUMERATE_INFO);
    sources.action = select;
    // Sized for the two select bindings, so the usual count query is skipped. The order of the
    // sources is not promised, hence the unordered match.
    std::vector<XrPath> bound(2);
    ASSERT_EQ(xrEnumerateBoundSourcesForAction(client.Session(), &sources, 2, &count, bound.data()),
              XR_SUCCESS);
    EXPECT_THAT(bound, testing::UnorderedElementsAre(client.Path("/user/hand/left/input/select/click"),
                                                     client.Path("/user/hand/right/input/select/click")));
    auto nameInfo = Typed<XrInputSourceLocalizedNameGetInfo>(XR_TYPE_INPUT_SOURCE_LOCALIZED_NAME_GET_INFO);
    nameInfo.sourcePath = client.Path("/user/hand/right/input/select/click");
    // Three bits give three parts of the name: the user path Right Hand, the profile Simple
    // Controller and the component Select.
    nameInfo.whichComponents = XR_INPUT_SOURCE_LOCALIZED_NAME_USER_PATH_BIT |
                               XR_INPUT_SOURCE_LOCALIZED_NAME_INTERACTION_PROFILE_BIT |
                               XR_INPUT_SOURCE_LOCALIZED_NAME_COMPONENT_BIT;
    char name[128] = {};
    ASSERT_EQ(xrGetInputSourceLocalizedName(client.Session(), &nameInfo, sizeof(name), &count, name),
              XR_SUCCESS);
    EXPECT_STREQ(name, "Right Hand Simple Controller Select");

    // Before focus nothing is active.
    EXPECT_EQ(Sync(client, set), XR_SESSION_NOT_FOCUSED);
    EXPECT_FALSE(Boolean(client, select).isActive);

    client.Begin();
    const XrSpace stage = client.ReferenceSpace(XR_REFERENCE_SPACE_TYPE_STAGE);
    auto spaceInfo = Typed<XrActionSpaceCreateInfo>(XR_TYPE_ACTION_SPACE_CREATE_INFO);
    spaceInfo.action = pose;
    spaceInfo.subactionPath = right;
    // With x, y and z at zero this is the identity rotation, so the space sits on the grip pose
    // itself.
    spaceInfo.poseInActionSpace.orientation.w = 1.0f;
    XrSpace rightHand = XR_NULL_HANDLE;
    ASSERT_EQ(xrCreateActionSpace(client.Session(), &spaceInfo, &rightHand), XR_SUCCESS);
    // The rest of the request stays as it was when it succeeded, so the boolean action is the one
    // cause of the refusal.
    spaceInfo.action = select;
    XrSpace wrong = XR_NULL_HANDLE;
    EXPECT_EQ(xrCreateActionSpace(client.Session(), &spaceInfo, &wrong), XR_ERROR_ACTION_TYPE_MISMATCH);

    struct Seen {
        bool active, right, rightChanged, left, any;
        uint64_t located;
        XrResult buzz;
    };
    std::vector<Seen> seen;
    // The index equals the timeline's frame number, since the first Frame call after the session
    // begins is made here. Frame applies the script, Poll takes in the state events and Sync
    // samples the hands, so the three must keep this order for a row to describe its own frame.
    for (int frame = 0; frame < 10; ++frame) {
        const XrTime time = client.Frame().predictedDisplayTime;
        client.Poll();
        const XrResult synced = Sync(client, set);
        EXPECT_EQ(synced, frame < 8 ? XR_SUCCESS : XR_SESSION_NOT_FOCUSED) << frame;
        const XrActionStateBoolean r = Boolean(client, select, right);
        auto location = Typed<XrSpaceLocation>(XR_TYPE_SPACE_LOCATION);
        // An untracked hand is no error: the call still succeeds, and the flags tell whether the
        // position counts.
        EXPECT_EQ(xrLocateSpace(rightHand, stage, time, &location), XR_SUCCESS);
        if (frame == 3) {
            EXPECT_NEAR(location.pose.position.z, -0.4f, 1e-5f);
        }
        // Buzz is called at frame 3 with focus and at frame 9 without. On the other frames
        // XR_SUCCESS is a filler and says nothing about haptics.
        seen.push_back({r.isActive == XR_TRUE, r.currentState == XR_TRUE, r.changedSinceLastSync == XR_TRUE,
                        Boolean(client, select, left).currentState == XR_TRUE,
                        Boolean(client, select).currentState == XR_TRUE,
                        location.locationFlags & XR_SPACE_LOCATION_POSITION_VALID_BIT,
                        frame == 3 || frame == 9 ? Buzz(client, buzz, right) : XR_SUCCESS});
    }
    const auto row = [](const Seen& s) {
        return std::vector<int>{s.active, s.right, s.rightChanged, s.left, s.any, s.located != 0};
    };
    // active, right, changed, left, either hand, hand located
    EXPECT_EQ(row(seen[2]), (std::vector<int>{1, 0, 0, 0, 0, 1}));
    // The press sets right and changed, and the either-hand value follows although left is 0. At
    // frame 4 the button is still down but changed is back to 0, because it compares with the
    // previous sync.
    EXPECT_EQ(row(seen[3]), (std::vector<int>{1, 1, 1, 0, 1, 1}));
    EXPECT_EQ(row(seen[4]), (std::vector<int>{1, 1, 0, 0, 1, 1}));
    EXPECT_EQ(row(seen[5]), (std::vector<int>{1, 0, 1, 0, 0, 1}));
    // Losing tracking takes away the position but not the buttons, so the action stays active. By
    // frame 9 the loss of focus has made it inactive as well.
    EXPECT_EQ(row(seen[6]), (std::vector<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(row(seen[9]), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(seen[3].buzz, XR_SUCCESS);
    EXPECT_EQ(seen[9].buzz, XR_SESSION_NOT_FOCUSED);

    auto info = Typed<XrActionStateGetInfo>(XR_TYPE_ACTION_STATE_GET_INFO);
    info.action = select;
    auto number = Typed<XrActionStateFloat>(XR_TYPE_ACTION_STATE_FLOAT);
    // The getter has to match the action's type, and a mismatch is an error even now that focus is
    // gone.
    EXPECT_EQ(xrGetActionStateFloat(client.Session(), &info, &number), XR_ERROR_ACTION_TYPE_MISMATCH);
    auto flag = Typed<XrActionStateBoolean>(XR_TYPE_ACTION_STATE_BOOLEAN);
    info.subactionPath = client.Path("/user/head");
    EXPECT_EQ(xrGetActionStateBoolean(client.Session(), &info, &flag), XR_ERROR_PATH_UNSUPPORTED);

    // Only the pulse while focused was felt, on the right hand.
    const std::vector<nlohmann::json> pulses = ReadJsonLines(client.Out() / "haptics.jsonl");
    ASSERT_EQ(pulses.size(), 1u);
    EXPECT_EQ(pulses[0]["frame"], 3);
    EXPECT_EQ(pulses[0]["action"], "buzz");
    EXPECT_EQ(pulses[0]["path"], "/user/hand/right/output/haptic");
    EXPECT_EQ(pulses[0]["amplitude"], 0.75);
    EXPECT_EQ(pulses[0]["duration"], 20000000);
    // Every accepted suggestion is on record, the replaced one too.
    const std::vector<nlohmann::json> suggested = ReadJsonLines(client.Out() / "bindings.jsonl");
    // Three lines: the unknown pad, the single select binding and the list of seven that replaced
    // it. The five refused rows and the suggestion made after the attach leave none.
    ASSERT_EQ(suggested.size(), 3u);
    EXPECT_EQ(suggested[0]["profile"], "/interaction_profiles/acme/pad");
    EXPECT_EQ(suggested[0]["known"], false);
    EXPECT_EQ(suggested[2]["bindings"].size(), 7u);
}

// How a binding of the richest profile reads the scripted hand, by the
// action's type: identifiers pick their component, buttons and values
// convert, a type that fits nothing stays unbound.
TEST(XrRuntimeActionTest, BindingsReadTheComponentTheirActionTypeNeeds) {
    const struct {
        XrActionType type;
        const char* binding;
        // A fragment of JSON pasted into the right hand's object, so a row may script several
        // keys.
        const char* hand;
        bool active;
        // A boolean is expected as 1 or 0 in x, and y serves the vector type. A single axis such
        // as thumbstick/y is read as a float and so lands in x.
        float x, y;
    } cases[] = {
        {XR_ACTION_TYPE_FLOAT_INPUT, "/input/trigger", R"("trigger": 0.25)", true, 0.25f, 0},
        {XR_ACTION_TYPE_BOOLEAN_INPUT, "/input/trigger", R"("trigger": 0.75)", true, 1, 0},
        {XR_ACTION_TYPE_BOOLEAN_INPUT, "/input/trigger/click", R"("select": true)", true, 1, 0},
        {XR_ACTION_TYPE_BOOLEAN_INPUT, "/input/squeeze/value", R"("squeeze": 0.4)", true, 0, 0},
        {XR_ACTION_TYPE_FLOAT_INPUT, "/input/a/click", R"("a": true)", true, 1, 0},
        {XR_ACTION_TYPE_VECTOR2F_INPUT, "/input/thumbstick", R"("thumbstick": [0.5, -0.25])", true, 0.5f,
         -0.25f},
        {XR_ACTION_TYPE_FLOAT_INPUT, "/input/thumbstick/y", R"("thumbstick": [0.5, -0.25])", true, -0.25f, 0},
        {XR_ACTION_TYPE_VECTOR2F_INPUT, "/input/trigger", R"("trigger": 1)", false, 0, 0},
        {XR_ACTION_TYPE_BOOLEAN_INPUT, "/input/b/click", R"("b": true, "connected": false)", false, 0, 0},
    };
    // The rows pin down the conversions: a trigger at 0.75 reads as pressed, a squeeze at 0.4 does
    // not, and trigger/click follows the script's select key. A disconnected hand stays inactive
    // even with b held.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.binding + std::string(" ") + c.hand);
        // A new client per row, because bindings cannot change once attached. The first row's
        // script comes out as {"timeline": [{"frame": 0, "right": {"trigger": 0.25}}]}.
        XrTestClient client(std::string(R"({"timeline": [{"frame": 0, "right": {)") + c.hand + "}}]}");
        client.StartSession();
        const XrActionSet set = MakeSet(client, "probe");
        XrAction action = XR_NULL_HANDLE;
        ASSERT_EQ(MakeAction(set, "input", c.type, {}, action), XR_SUCCESS);
        const std::string path = std::string("/user/hand/right") + c.binding;
        // Even the row whose type cannot fit must be accepted here; the misfit shows later as an
        // inactive action.
        ASSERT_EQ(Suggest(client, kIndex, {{action, client.Path(path.c_str())}}), XR_SUCCESS);
        ASSERT_EQ(Attach(client, set), XR_SUCCESS);
        client.Begin();
        // One frame both applies the frame 0 entry and brings the session to focus, which the
        // strict check on the sync relies on.
        client.Frame();
        client.Poll();
        ASSERT_EQ(Sync(client, set), XR_SUCCESS);
        auto info = Typed<XrActionStateGetInfo>(XR_TYPE_ACTION_STATE_GET_INFO);
        info.action = action;
        bool active = false;
        float x = 0, y = 0;
        if (c.type == XR_ACTION_TYPE_BOOLEAN_INPUT) {
            auto state = Typed<XrActionStateBoolean>(XR_TYPE_ACTION_STATE_BOOLEAN);
            ASSERT_EQ(xrGetActionStateBoolean(client.Session(), &info, &state), XR_SUCCESS);
            active = state.isActive;
            x = state.currentState ? 1.0f : 0.0f;
        } else if (c.type == XR_ACTION_TYPE_FLOAT_INPUT) {
            auto state = Typed<XrActionStateFloat>(XR_TYPE_ACTION_STATE_FLOAT);
            ASSERT_EQ(xrGetActionStateFloat(client.Session(), &info, &state), XR_SUCCESS);
            active = state.isActive;
            x = state.currentState;
        } else {
            auto state = Typed<XrActionStateVector2f>(XR_TYPE_ACTION_STATE_VECTOR2F);
            ASSERT_EQ(xrGetActionStateVector2f(client.Session(), &info, &state), XR_SUCCESS);
            active = state.isActive;
            x = state.currentState.x;
            y = state.currentState.y;
        }
        EXPECT_EQ(active, c.active);
        // Inactive rows expect zeros, so the scripted trigger or button must not show through.
        EXPECT_FLOAT_EQ(x, c.x);
        EXPECT_FLOAT_EQ(y, c.y);
    }
}

}  // namespace
}  // namespace xr_runtime::test

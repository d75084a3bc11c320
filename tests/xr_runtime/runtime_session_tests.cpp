// The session: its states, the frame loop's order and timing, and the views.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "xr_test_client.h"
#include "xr_test_structs.h"

namespace xr_runtime::test {
namespace {

// Walks a session through its life and checks what the application sees: which calls are refused
// in which state, how display times advance, and where the eyes are. Where call order or results
// are the subject, the tests make the wait, begin and end calls themselves, and otherwise they
// leave the frame to client.Frame(). State changes arrive through client.Poll(), so they are
// polled for after a frame. A JSON timeline counted in frames drives the session requests and the
// head.
constexpr int64_t kPeriod72Hz = 13888889;

// Describes a frame without layers. The refusal tests start from it and spoil one field, so that a
// single thing is wrong.
XrFrameEndInfo EndInfo(XrTime time) {
    auto end = Typed<XrFrameEndInfo>(XR_TYPE_FRAME_END_INFO);
    end.displayTime = time;
    end.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    return end;
}

TEST(XrRuntimeFrameTest, CallsOutOfOrderAreRefusedAndDisplayTimesStepByThePeriod) {
    XrTestClient client;
    client.StartSession();
    const XrSession session = client.Session();
    auto state = Typed<XrFrameState>(XR_TYPE_FRAME_STATE);
    // The session exists but has not begun, so waiting for a frame, ending it and asking to exit
    // are refused alike.
    EXPECT_EQ(xrWaitFrame(session, nullptr, &state), XR_ERROR_SESSION_NOT_RUNNING);
    EXPECT_EQ(xrEndSession(session), XR_ERROR_SESSION_NOT_RUNNING);
    EXPECT_EQ(xrRequestExitSession(session), XR_ERROR_SESSION_NOT_RUNNING);
    client.Begin();
    auto begin = Typed<XrSessionBeginInfo>(XR_TYPE_SESSION_BEGIN_INFO);
    begin.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    EXPECT_EQ(xrBeginSession(session, &begin), XR_ERROR_SESSION_RUNNING);

    EXPECT_EQ(xrBeginFrame(session, nullptr), XR_ERROR_CALL_ORDER_INVALID);
    // Time 1 is a valid time, so the missing frame is what gets this refused.
    const XrFrameEndInfo early = EndInfo(1);
    EXPECT_EQ(xrEndFrame(session, &early), XR_ERROR_CALL_ORDER_INVALID);

    const XrFrameState first = client.Frame();
    const XrFrameState second = client.Frame();
    EXPECT_EQ(first.predictedDisplayPeriod, kPeriod72Hz);
    // A second over 72 is 13888888.9 ns, rounded to 13888889, and the step must match it exactly.
    EXPECT_EQ(second.predictedDisplayTime - first.predictedDisplayTime, kPeriod72Hz);

    // A wait begins one frame only.
    ASSERT_EQ(xrWaitFrame(session, nullptr, &state), XR_SUCCESS);
    ASSERT_EQ(xrBeginFrame(session, nullptr), XR_SUCCESS);
    EXPECT_EQ(xrBeginFrame(session, nullptr), XR_ERROR_CALL_ORDER_INVALID);
    // A frame begun and never ended is discarded by the next begin.
    ASSERT_EQ(xrWaitFrame(session, nullptr, &state), XR_SUCCESS);
    // One period for the frame about to be dropped and one for this, so a frame that is not shown
    // still uses up its time.
    EXPECT_EQ(state.predictedDisplayTime, second.predictedDisplayTime + 2 * kPeriod72Hz);
    // This is a success code: the new frame is begun and is the one ended below.
    EXPECT_EQ(xrBeginFrame(session, nullptr), XR_FRAME_DISCARDED);

    // A refused end leaves the frame open. Three bad requests are followed by a good one for the
    // same frame, and repeating that one fails because the frame is then closed.
    const XrFrameEndInfo noTime = EndInfo(0);
    EXPECT_EQ(xrEndFrame(session, &noTime), XR_ERROR_TIME_INVALID);
    XrFrameEndInfo additive = EndInfo(state.predictedDisplayTime);
    additive.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_ADDITIVE;
    EXPECT_EQ(xrEndFrame(session, &additive), XR_ERROR_ENVIRONMENT_BLEND_MODE_UNSUPPORTED);
    const XrCompositionLayerBaseHeader* nothing = nullptr;
    XrFrameEndInfo nullLayer = EndInfo(state.predictedDisplayTime);
    nullLayer.layerCount = 1;
    nullLayer.layers = &nothing;
    EXPECT_EQ(xrEndFrame(session, &nullLayer), XR_ERROR_LAYER_INVALID);
    const XrFrameEndInfo good = EndInfo(state.predictedDisplayTime);
    EXPECT_EQ(xrEndFrame(session, &good), XR_SUCCESS);
    EXPECT_EQ(xrEndFrame(session, &good), XR_ERROR_CALL_ORDER_INVALID);

    client.Poll();
    // A running session cannot be ended at will: the runtime must first have moved it to stopping.
    EXPECT_EQ(xrEndSession(session), XR_ERROR_SESSION_NOT_STOPPING);

    // A destroyed session is gone for good.
    ASSERT_EQ(xrDestroySession(session), XR_SUCCESS);
    EXPECT_EQ(xrWaitFrame(session, nullptr, &state), XR_ERROR_HANDLE_INVALID);
}

// The states the application sees, frame by frame, for the control file's
// requests and the application's own exit.
TEST(XrRuntimeSessionTest, StatesFollowTheRequests) {
    using S = std::vector<XrSessionState>;
    constexpr auto Idle = XR_SESSION_STATE_IDLE, Ready = XR_SESSION_STATE_READY,
                   Sync = XR_SESSION_STATE_SYNCHRONIZED, Visible = XR_SESSION_STATE_VISIBLE,
                   Focused = XR_SESSION_STATE_FOCUSED, Stopping = XR_SESSION_STATE_STOPPING,
                   Exiting = XR_SESSION_STATE_EXITING, Loss = XR_SESSION_STATE_LOSS_PENDING;
    const struct {
        const char* name;
        const char* script;
        int appExitFrame;
        // Must repeat the frame of the script's loss_pending entry, since the expected results are
        // worked out from this number. As with appExitFrame, -1 means it does not happen.
        int lossFrame;
        S states;
    } cases[] = {
        {"headset off and on, hidden and shown, exit request",
         R"({"timeline": [{"frame": 3, "session": "focus_lost"}, {"frame": 5, "session": "focus_regained"},
                          {"frame": 7, "session": "hidden"}, {"frame": 8, "session": "shown"},
                          {"frame": 10, "session": "exit_request"}]})",
         -1,
         -1,
         {Idle, Ready, Sync, Visible, Focused, Visible, Focused, Visible, Sync, Visible, Focused, Visible,
          Sync, Stopping, Idle, Exiting}},
        {"the application asks to exit",
         "",
         2,
         -1,
         {Idle, Ready, Sync, Visible, Focused, Visible, Sync, Stopping, Idle, Exiting}},
        {"loss pending",
         R"({"timeline": [{"frame": 2, "session": "loss_pending"}]})",
         -1,
         2,
         {Idle, Ready, Sync, Visible, Focused, Loss}},
    };
    // In the first row focus_lost at 3 gives Visible, focus_regained at 5 Focused, hidden at 7
    // Visible and Sync, shown at 8 Visible and Focused, and the exit at 10 Visible, Sync and
    // Stopping. Changes pass through the states between, so hiding a focused session yields two
    // events.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XrTestClient client(c.script);
        client.StartSession();
        S seen = client.Poll();
        client.Begin();
        std::vector<bool> shouldRender;
        for (int frame = 0; frame < 14; ++frame) {
            auto state = Typed<XrFrameState>(XR_TYPE_FRAME_STATE);
            const XrResult waited = xrWaitFrame(client.Session(), nullptr, &state);
            // After xrEndSession the wait is refused, which ends the loop in the two exit rows.
            // The loss row runs all 14 frames.
            if (waited == XR_ERROR_SESSION_NOT_RUNNING) break;
            shouldRender.push_back(state.shouldRender == XR_TRUE);
            // From the frame the loss is announced, calls that work say so.
            const bool lossPending = c.lossFrame >= 0 && frame >= c.lossFrame;
            const XrResult success = lossPending ? XR_SESSION_LOSS_PENDING : XR_SUCCESS;
            EXPECT_EQ(waited, success);
            EXPECT_EQ(xrBeginFrame(client.Session(), nullptr), success);
            const XrFrameEndInfo end = EndInfo(state.predictedDisplayTime);
            EXPECT_EQ(xrEndFrame(client.Session(), &end), success);
            // Asked once the frame is ended, so the states that follow are polled in the same
            // pass.
            if (frame == c.appExitFrame) {
                EXPECT_EQ(xrRequestExitSession(client.Session()), XR_SUCCESS);
            }
            const S states = client.Poll();
            seen.insert(seen.end(), states.begin(), states.end());
            // Stopping waits for the application to act, so it is looked for at the end of the
            // batch. back() needs an element, hence the empty check before it.
            if (!states.empty() && states.back() == Stopping) {
                ASSERT_EQ(xrEndSession(client.Session()), XR_SUCCESS);
                // Ending the session brings Idle and Exiting, fetched now because the next wait
                // leaves the loop.
                const S after = client.Poll();
                seen.insert(seen.end(), after.begin(), after.end());
            }
        }
        EXPECT_EQ(seen, c.states);
        // Nothing is shown before the session is visible, nor while hidden.
        ASSERT_GE(shouldRender.size(), 2u);
        EXPECT_FALSE(shouldRender[0]);
        EXPECT_TRUE(shouldRender[1]);
        // Picks the headset row by the first letter of its name, so a new row starting with h
        // would be held to the same frames. Although the script shows the session at frame 8, that
        // frame still reports false and rendering is expected from 9.
        if (c.name[0] == 'h') {
            EXPECT_FALSE(shouldRender[8]);
            EXPECT_TRUE(shouldRender[9]);
        }
    }
}

XrVector3f Position(const XrPosef& pose) {
    return pose.position;
}

// Compares each axis on its own with an absolute tolerance of 0.0001. The empty description lets
// the framework build one from the name and values.
MATCHER_P3(Near, x, y, z, "") {
    return std::abs(arg.x - x) < 1e-4f && std::abs(arg.y - y) < 1e-4f && std::abs(arg.z - z) < 1e-4f;
}

TEST(XrRuntimeViewTest, ViewsFollowTheScriptedHeadWithTheEyeOffsetAndEachEyesFov) {
    // An ipd of 0.07 puts each eye 0.035 from the head's centre. Before frame 2 the head keeps its
    // default place, 1.6 above the stage origin.
    XrTestClient client(R"({"config": {"ipd": 0.07},
        "timeline": [{"frame": 2, "head": {"position": [0.5, 1.7, -0.2], "yaw_pitch_roll_deg": [90, 0, 0]}}]})");
    client.StartSession();
    client.Begin();
    const XrSpace stage = client.ReferenceSpace(XR_REFERENCE_SPACE_TYPE_STAGE);
    const XrSpace local = client.ReferenceSpace(XR_REFERENCE_SPACE_TYPE_LOCAL);
    const XrSpace view = client.ReferenceSpace(XR_REFERENCE_SPACE_TYPE_VIEW);
    // Kept for later: frame 0 is asked about after frame 2 has run, so poses must come from the
    // time given and not from the latest frame.
    const XrTime frame0 = client.Frame().predictedDisplayTime;
    client.Frame();
    const XrTime frame2 = client.Frame().predictedDisplayTime;

    const auto locate = [&](XrSpace space, XrTime time, std::vector<XrView>& views) {
        auto info = Typed<XrViewLocateInfo>(XR_TYPE_VIEW_LOCATE_INFO);
        info.viewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
        info.displayTime = time;
        info.space = space;
        auto state = Typed<XrViewState>(XR_TYPE_VIEW_STATE);
        // Reset on every call, so poses from an earlier one cannot pass for new results.
        views.assign(2, Typed<XrView>(XR_TYPE_VIEW));
        uint32_t count = 0;
        const XrResult result = xrLocateViews(client.Session(), &info, &state, 2, &count, views.data());
        EXPECT_EQ(state.viewStateFlags & XR_VIEW_STATE_POSITION_VALID_BIT, XR_VIEW_STATE_POSITION_VALID_BIT);
        return result;
    };
    std::vector<XrView> views;
    ASSERT_EQ(locate(stage, frame0, views), XR_SUCCESS);
    EXPECT_THAT(Position(views[0].pose), Near(-0.035f, 1.6f, 0.0f));
    // Turned a quarter left: the head's right points along -z.
    ASSERT_EQ(locate(stage, frame2, views), XR_SUCCESS);
    // The left eye lies opposite to the head's right, so its z is -0.2 + 0.035 = -0.165, and the
    // right eye gets -0.2 - 0.035 = -0.235.
    EXPECT_THAT(Position(views[0].pose), Near(0.5f, 1.7f, -0.165f));
    EXPECT_THAT(Position(views[1].pose), Near(0.5f, 1.7f, -0.235f));
    // A quarter turn about y has the sine and cosine of 45 degrees as y and w, both the square
    // root of 0.5.
    EXPECT_NEAR(views[1].pose.orientation.y, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(views[1].pose.orientation.w, std::sqrt(0.5f), 1e-4f);
    // The two fields of view mirror each other, with 0.90 on the outer side and 0.75 towards the
    // nose.
    EXPECT_FLOAT_EQ(views[0].fov.angleLeft, -0.90f);
    EXPECT_FLOAT_EQ(views[0].fov.angleRight, 0.75f);
    EXPECT_FLOAT_EQ(views[1].fov.angleLeft, -0.75f);
    EXPECT_FLOAT_EQ(views[1].fov.angleRight, 0.90f);
    // The local origin sits at the default head height, so 1.7 - 1.6 leaves 0.1. In view space the
    // head's own movement cancels out and just the eye's half of the ipd is left.
    ASSERT_EQ(locate(local, frame2, views), XR_SUCCESS);
    EXPECT_THAT(Position(views[0].pose), Near(0.5f, 0.1f, -0.165f));
    ASSERT_EQ(locate(view, frame2, views), XR_SUCCESS);
    EXPECT_THAT(Position(views[1].pose), Near(0.035f, 0.0f, 0.0f));

    auto location = Typed<XrSpaceLocation>(XR_TYPE_SPACE_LOCATION);
    ASSERT_EQ(xrLocateSpace(view, stage, frame2, &location), XR_SUCCESS);
    EXPECT_THAT(Position(location.pose), Near(0.5f, 1.7f, -0.2f));
    EXPECT_EQ(location.locationFlags & XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT,
              XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT);
    EXPECT_EQ(xrLocateSpace(view, stage, 0, &location), XR_ERROR_TIME_INVALID);
    XrExtent2Df bounds{};
    EXPECT_EQ(xrGetReferenceSpaceBoundsRect(client.Session(), XR_REFERENCE_SPACE_TYPE_STAGE, &bounds),
              XR_SUCCESS);
    EXPECT_FLOAT_EQ(bounds.width, 2.4f);
    // This is a success code too, so a caller that tests for failure alone would miss that there
    // are no bounds.
    EXPECT_EQ(xrGetReferenceSpaceBoundsRect(client.Session(), XR_REFERENCE_SPACE_TYPE_LOCAL, &bounds),
              XR_SPACE_BOUNDS_UNAVAILABLE);
}

}  // namespace
}  // namespace xr_runtime::test

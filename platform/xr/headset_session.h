// The game's OpenXR session: its states, its play space and the frame loop
// that shows both eyes in the headset.
//
// States (PollEvents takes the runtime's events): READY begins the session
// with the stereo view; STOPPING ends it; EXITING, LOSS_PENDING, the
// instance's loss and a call answered XR_ERROR_SESSION_LOST ask the run to
// end (ShouldEnd). The front end reads IsFocused for its pause.
//
// The frame loop, in OpenXR's order:
//     BeginFrame     xrWaitFrame (the runtime's pace), xrBeginFrame
//     ...            the game's frame, its poses located at DisplayTime()
//     EndFrame       xrLocateViews, each eye drawn into its swapchain images,
//                    xrEndFrame with one projection layer (none when the
//                    runtime says not to render or the views are not tracked)
//
// The play space is the runtime's LOCAL space, moved by Recentre so that the
// head's place and its turn about the vertical at that moment become the
// origin and forward. Every pose the session and the controllers give is in
// it, in the engine's left-handed axes (xr_pose.h).
//
// A frame allocates nothing: views, layer and depth infos are members.
#pragma once

#include <openxr/openxr.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/render/view.h"
#include "platform/xr/eye_swapchain.h"
#include "platform/xr/headset_runtime.h"
#include "platform/xr/xr_struct.h"

namespace platform {

class RenderTarget;
class XrGraphicsBinding;

class HeadsetSession {
public:
    // Draws one eye for EndFrame.
    class EyeRenderer {
    public:
        virtual ~EyeRenderer() = default;
        // Eye 0 is the left. `pose` is the eye in the play space.
        virtual void DrawEye(int eye, const ViewPose& pose, const ViewFov& fov, RenderTarget& target) = 0;
    };

    struct Stats {
        std::uint64_t frames = 0;           // ended
        std::uint64_t framesShown = 0;      // ended with the projection layer
        std::uint64_t framesDiscarded = 0;  // begun again before their end
    };

    HeadsetSession() = default;
    // The context must be current.
    ~HeadsetSession();
    HeadsetSession(const HeadsetSession&) = delete;
    HeadsetSession& operator=(const HeadsetSession&) = delete;

    // The session, its spaces and both eyes' swapchains, with the binding's
    // context current; false with `error` naming the call and its result.
    bool Create(HeadsetRuntime& runtime, const XrGraphicsBinding& binding, std::string& error);
    // Ends a running session (asking the runtime to stop it first) and
    // destroys everything; the context must be current.
    void Destroy();

    XrSession Handle() const { return m_Session; }
    XrSpace PlaySpace() const { return m_PlaySpace; }
    const HeadsetRuntime& Runtime() const { return *m_Runtime; }

    // Takes every pending event of the runtime.
    void PollEvents();
    XrSessionState State() const { return m_State; }
    bool IsRunning() const { return m_Running; }
    bool IsFocused() const { return m_Running && m_State == XR_SESSION_STATE_FOCUSED; }
    bool ShouldEnd() const { return m_ShouldEnd; }
    // True once after the controllers' interaction profiles changed.
    bool TakeProfileChange();

    // Polls and runs empty frames until the session is focused or `seconds`
    // have passed; whether it is focused.
    bool WaitForFocus(double seconds);
    // After Create: until the runtime has told the session to begin (or
    // `seconds` have passed); false with `error` when it never did.
    bool WaitForStart(double seconds, std::string& error);

    // xrWaitFrame and xrBeginFrame; false when the session is not running or
    // the runtime failed (logged).
    bool BeginFrame();
    bool InFrame() const { return m_FrameBegun; }
    XrTime DisplayTime() const { return m_FrameState.predictedDisplayTime; }
    XrDuration DisplayPeriod() const { return m_FrameState.predictedDisplayPeriod; }
    bool ShouldRender() const { return m_FrameBegun && m_FrameState.shouldRender; }
    // The head in the play space at the frame's display time; false while
    // its orientation is not tracked (`position` is then left alone too).
    bool LocateHead(ViewPose& head) const;
    // Draws both eyes through `renderer` (null: no layer) and ends the frame.
    void EndFrame(EyeRenderer* renderer, float nearZ, float farZ);

    // The head's place and upright turn now become the play space's origin.
    void Recentre();

    int EyeWidth(int eye) const { return m_Eyes[eye].Width(); }
    int EyeHeight(int eye) const { return m_Eyes[eye].Height(); }
    const Stats& GetStats() const { return m_Stats; }

private:
    bool ChooseFormats(std::int64_t& color, std::int64_t& depth, std::string& error) const;
    bool CreatePlaySpace(const XrPosef& origin);
    void OnStateChanged(XrSessionState state);
    bool LocateViews();
    void EndEmpty();
    void Fail(std::string_view call, XrResult result);

    HeadsetRuntime* m_Runtime = nullptr;
    XrSession m_Session = XR_NULL_HANDLE;
    XrSpace m_PlaySpace = XR_NULL_HANDLE;
    XrSpace m_ViewSpace = XR_NULL_HANDLE;
    XrSpace m_LocalSpace = XR_NULL_HANDLE;
    std::array<EyeSwapchain, HeadsetRuntime::c_ViewCount> m_Eyes;

    XrSessionState m_State = XR_SESSION_STATE_UNKNOWN;
    bool m_Running = false;
    bool m_ShouldEnd = false;
    bool m_ProfileChanged = false;

    XrFrameState m_FrameState = XrStruct<XrFrameState>(XR_TYPE_FRAME_STATE);
    bool m_FrameBegun = false;
    bool m_RecentrePending = false;
    std::array<XrView, HeadsetRuntime::c_ViewCount> m_Views{};
    std::array<XrCompositionLayerProjectionView, HeadsetRuntime::c_ViewCount> m_ProjectionViews{};
    std::array<XrCompositionLayerDepthInfoKHR, HeadsetRuntime::c_ViewCount> m_DepthInfos{};
    XrCompositionLayerProjection m_Layer =
        XrStruct<XrCompositionLayerProjection>(XR_TYPE_COMPOSITION_LAYER_PROJECTION);
    Stats m_Stats;
    int m_Failures = 0;
    // Why the session could not begin.
    std::string m_Failure;
};

}  // namespace platform

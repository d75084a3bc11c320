// The session: the state machine the application follows through events,
// the frame loop's order and timing, the attached actions and their synced
// state, and each eye's last image.
//
// States change when the application polls the event that announces them:
// what it may call depends on the state it has seen. After xrBeginSession
// the first xrWaitFrame brings SYNCHRONIZED, VISIBLE and FOCUSED; the control
// file's requests move between them, an exit request (the application's or
// the file's) steps down to STOPPING, and xrEndSession then gives IDLE and
// EXITING. A loss-pending request gives LOSS_PENDING; from then on the frame
// calls return XR_SESSION_LOSS_PENDING and the application should destroy
// the session.
//
// Frame n is the n-th xrWaitFrame of the session (from 0); its predicted
// display time is the first one plus n display periods, whatever the pace.
// The tracked state at a time is that of the frame the time falls on.
#pragma once

#include <openxr/openxr.h>

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "gl_binding.h"
#include "handle_table.h"
#include "image_capture.h"
#include "interaction_profiles.h"
#include "pose_math.h"
#include "script.h"

namespace xr_runtime {

class Action;
class ActionSet;
class Instance;
class Space;

class Session : public Object {
public:
    static constexpr ObjectType kType = ObjectType::Session;
    Session(Instance& instance, const GlBinding& binding);

    Instance& GetInstance() const { return *m_Instance; }
    const GlBinding& Binding() const { return m_Binding; }

    // --- States
    XrSessionState State() const { return m_State; }
    bool IsRunning() const { return m_Running; }
    bool IsFocused() const { return m_State == XR_SESSION_STATE_FOCUSED; }
    bool IsLossPending() const { return m_LossPending; }
    // The success code of a call that worked: XR_SESSION_LOSS_PENDING once
    // the loss is announced.
    XrResult Success() const { return m_LossPending ? XR_SESSION_LOSS_PENDING : XR_SUCCESS; }
    void Start();  // queues IDLE and READY, after creation
    void Begin(XrViewConfigurationType viewConfiguration);
    void End();
    void RequestExit();
    void OnStateDelivered(XrSessionState state);

    // --- Frames
    // Starts frame WaitedFrame() and returns its predicted display time.
    XrTime WaitFrame();
    int64_t WaitedFrame() const { return m_WaitedFrame; }
    int64_t BegunFrame() const { return m_BegunFrame; }
    // True when a frame begun earlier was discarded.
    bool BeginFrame();
    void EndFrame() { m_BegunFrame = -1; }
    XrTime DisplayTime(int64_t frame) const { return m_FirstDisplayTime + frame * m_Period; }
    int64_t Period() const { return m_Period; }
    bool ShouldRender() const;
    // The frame a time falls on (before the session's first frame: 0).
    int64_t FrameAt(XrTime time) const;
    // The frame of the last xrWaitFrame, or 0 before the first.
    int64_t CurrentFrame() const { return m_FramesWaited > 0 ? m_FramesWaited - 1 : 0; }
    const TrackedState& TrackedAt(XrTime time) const;
    // Each eye's pose in the stage space and its field of view.
    std::array<Pose, 2> EyesAt(XrTime time) const;
    // xrLocateViews calls made for the display time of the frame in progress.
    int locatesThisFrame = 0;

    // --- Spaces
    // Where `space` is in the stage space at `time`; nothing when it cannot
    // be located (an action space of an inactive action or an untracked hand).
    std::optional<Pose> PoseInStage(const Space& space, XrTime time) const;
    Pose LocalOrigin() const;

    // --- Actions
    bool IsAttached() const { return m_Attached; }
    // Takes the action sets and binds the suggestions of the chosen profile.
    void Attach(std::vector<std::shared_ptr<ActionSet>> sets);
    bool IsAttachedSet(const ActionSet* set) const;
    const InteractionProfile* Profile() const { return m_Profile; }
    // Whether `hand` presents the profile now.
    bool HandPresent(int hand) const;
    struct ActiveSet {
        const ActionSet* set;
        XrPath subactionPath;
    };
    void Sync(const std::vector<ActiveSet>& active);

    struct Slot {
        bool active = false;
        float scalar = 0.0f;  // 0 or 1 for a boolean
        glm::vec2 vector{0.0f};
        bool changed = false;
        XrTime lastChange = 0;
    };
    // The synced state of `action` under slot `slot` (Action::SlotOf).
    const Slot& StateOf(const Action& action, int slot) const;
    // The sources bound to `action`, limited to the hand of `subactionPath`
    // unless it is XR_NULL_PATH.
    std::vector<ResolvedBinding> BoundSources(const Action& action, XrPath subactionPath) const;

    // --- Graphics
    std::vector<uint64_t> spaces;
    std::vector<uint64_t> swapchains;
    ImageCapture capture;
    bool contextWarningGiven = false;

private:
    struct ActionRuntime {
        std::vector<ResolvedBinding> sources;
        std::vector<Slot> slots;
    };

    void QueueState(XrSessionState state);
    void MoveTowardsTarget();
    void ApplyRequests(int64_t upToFrame);
    // The state from the sources of the hand `handFilter` (-1: any hand)
    // among the hands the sync made active.
    Slot Evaluate(const Action& action, const ActionRuntime& runtime, int handFilter,
                  const std::array<bool, 2>& activeHands) const;

    Instance* m_Instance;
    GlBinding m_Binding;

    XrSessionState m_State = XR_SESSION_STATE_UNKNOWN;   // as delivered
    XrSessionState m_Queued = XR_SESSION_STATE_UNKNOWN;  // as last queued
    bool m_Running = false;
    bool m_Synchronized = false;
    bool m_ExitRequested = false;
    bool m_LossPending = false;
    bool m_WantVisible = true;
    bool m_WantFocused = true;

    int64_t m_Period;
    XrTime m_FirstDisplayTime = 0;
    int64_t m_FramesWaited = 0;
    int64_t m_WaitedFrame = -1;
    int64_t m_BegunFrame = -1;
    size_t m_NextRequest = 0;

    bool m_Attached = false;
    std::vector<std::shared_ptr<ActionSet>> m_Sets;
    const InteractionProfile* m_Profile = nullptr;
    std::unordered_map<const Action*, ActionRuntime> m_Actions;
    std::array<bool, 2> m_HandPresent{};
};

// The runtime's clock: CLOCK_MONOTONIC in nanoseconds.
XrTime Now();

}  // namespace xr_runtime

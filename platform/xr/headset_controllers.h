// The headset's controllers as the game's remotes: one action set with
//
//   select   (boolean)  the touchpad: held while either hand holds it
//   swipe    (2D)       a flick is one swipe (SwipeDetector), per hand
//   grip     (pose)     each hand's remote: where it is and where it points
//   menu     (boolean)  opens and closes the game's menu
//   haptic   (output)   a pulse for each shot and each strike taken
//
// bound on the profiles of suggested_bindings.h, for both hands.
//
// The active remote is the hand last used (its select pressed or a swipe
// made) while it is tracked; when it is not, a tracked hand takes over (the
// right first); none when no hand is tracked, and the gaze comes from the
// head. A pulse goes to the active remote, or to both hands when there is
// none.
//
// Update runs once per frame after the session's BeginFrame: it syncs the
// actions and locates the grips at the frame's display time. It allocates
// nothing.
#pragma once

#include <openxr/openxr.h>

#include <array>
#include <optional>
#include <string>

#include "platform/device/haptics.h"
#include "platform/device/input_queue.h"
#include "platform/render/view.h"
#include "platform/xr/swipe_detector.h"

namespace platform {

class HeadsetRuntime;
class HeadsetSession;

class HeadsetControllers : public Haptics::Device {
public:
    enum class Hand { Left = 0, Right = 1 };
    static constexpr int c_HandCount = 2;

    struct HandState {
        bool tracked = false;
        // The grip in the play space; the last tracked one while not tracked.
        ViewPose grip;
        bool select = false;
        // This frame's: a press of select began, a swipe, a menu press.
        bool selectPressed = false;
        InputQueue::Swipe swipe = InputQueue::Swipe::None;
        bool menuPressed = false;
    };

    HeadsetControllers() = default;
    ~HeadsetControllers() override;
    HeadsetControllers(const HeadsetControllers&) = delete;
    HeadsetControllers& operator=(const HeadsetControllers&) = delete;

    // The action set, its bindings suggested and attached, the grip spaces;
    // false with `error` naming the call and its result.
    bool Create(const HeadsetRuntime& runtime, XrSession session, std::string& error);
    void Destroy();

    void Update(const HeadsetSession& session);
    // Forgets held buttons and flicks under way (play paused).
    void Reset();
    // Logs the profile each hand now presents.
    void LogProfiles() const;

    const HandState& State(Hand hand) const { return m_Hands[static_cast<int>(hand)]; }
    bool SelectHeld() const { return m_Hands[0].select || m_Hands[1].select; }
    bool MenuPressed() const { return m_Hands[0].menuPressed || m_Hands[1].menuPressed; }
    std::optional<Hand> Active() const { return m_Active; }

    // The remote in use after a frame in which `used` was used (none: no
    // hand), given which hands are tracked.
    static std::optional<Hand> ChooseActive(std::optional<Hand> current, std::optional<Hand> used,
                                            const std::array<bool, c_HandCount>& tracked);

    void Pulse(float strength, float seconds) override;

private:
    bool SuggestBindings(const HeadsetRuntime& runtime, std::string& error);

    XrInstance m_Instance = XR_NULL_HANDLE;
    XrSession m_Session = XR_NULL_HANDLE;
    XrActionSet m_Set = XR_NULL_HANDLE;
    XrAction m_Select = XR_NULL_HANDLE;
    XrAction m_Swipe = XR_NULL_HANDLE;
    XrAction m_Grip = XR_NULL_HANDLE;
    XrAction m_Menu = XR_NULL_HANDLE;
    XrAction m_Haptic = XR_NULL_HANDLE;
    std::array<XrPath, c_HandCount> m_HandPaths{};
    std::array<XrSpace, c_HandCount> m_GripSpaces{};
    std::array<HandState, c_HandCount> m_Hands{};
    std::array<SwipeDetector, c_HandCount> m_Swipes{};
    std::optional<Hand> m_Active;
    bool m_Focused = false;
};

}  // namespace platform

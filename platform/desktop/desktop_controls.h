// The mouse, the keyboard and the gamepads mapped onto the devices the game
// already has: the tracked head, the touchpad, swipes, the remotes and the
// keyboard.
//
//   mouse movement            turns the head, once a click has captured the
//                             mouse (Esc frees it): yaw without limit, pitch
//                             within ±85°
//   left button               the touchpad, pressed and released
//   wheel up / down, W / S,   swipe up / down (reload)
//   arrow up / down
//   A / D, Q / E,             swipe left / right (weapon change)
//   arrow left / right
//   1 / 2 / 3                 remote: none, right hand, left hand
//   R                         recentre: the current yaw becomes forward
//   Esc                       frees the mouse, and is handed on (the menu)
//   F11                       full screen
//   any other key             offered to the run's controls, then the game's
//                             keyboard (C takes a screenshot, P pauses)
//   gamepads                  see Gamepads
//
// Letters that steer (W, A, S, D, Q, E) are read by their place on the
// keyboard, so they sit under the same fingers on any layout; the keys
// handed on are read by what they say.
//
// The look itself (the head's turn, the touchpad's sources, the remote's
// hand) is the flat screen's, shared with the page: see ScreenLook.
//
// Over the menu (SetPointing) the free mouse is a pointer: where it stands
// in the window is where the gaze ray goes, and the left button presses
// what it points at instead of taking the mouse.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>

#include "platform/desktop/gamepads.h"
#include "platform/device/input_queue.h"
#include "platform/device/screen_look.h"
#include "platform/device/tracked_devices.h"

namespace platform {

class DesktopControls : private Gamepads::Listener {
public:
    static constexpr float c_DegreesPerCount = 0.15f;

    // `onKey` gets every key that is not mapped here, by its keyboard index.
    DesktopControls(InputQueue& input, std::function<void(int keyIndex)> onKey);

    bool OpenGamepads() { return m_Gamepads.Open(); }
    void CloseGamepads() { m_Gamepads.Close(); }
    Gamepads& Pads() { return m_Gamepads; }

    // `sensitivity` in percent of the standard speed.
    void SetPreferences(int sensitivity, bool invertY) { m_Look.SetPreferences(sensitivity, invertY); }

    // An input event (keyboard, mouse, controller); window events are the
    // front end's. While paused only plugging, the keys handed on and F11
    // are heeded.
    void Handle(const SDL_Event& event, bool paused);
    // Per frame: the sticks' turn over the frame's time.
    void Update(double seconds);

    // Lets go of the touchpad and frees the mouse (the window lost the focus,
    // play paused).
    void ReleaseAll();
    bool IsMouseCaptured() const { return m_Captured; }
    void CaptureMouse(bool capture);

    const ScreenLook& Look() const { return m_Look; }

    // True once after F11.
    bool TakeFullscreenRequest();

    // The free mouse as a pointer (the menu is open), or not.
    void SetPointing(bool on);
    struct Pixel {
        int x = 0, y = 0;
        bool operator==(const Pixel&) const = default;
    };
    // Where the pointer stands in the window's coordinates; nothing when it
    // is not pointing or has not been over the window.
    const std::optional<Pixel>& Pointer() const { return m_Pointer; }
    // The current yaw becomes forward (R, the gamepad's Back, the menu).
    void Recentre() { m_Look.Recentre(); }

    // The keyboard index of a key, as the game names keys; nothing for a key
    // it has no name for.
    static std::optional<int> KeyIndex(SDL_Keycode key);

private:
    void OnGamepadTouchpad(bool held) override;
    void OnGamepadSwipe(InputQueue::Swipe direction) override;
    void OnGamepadPause() override;
    void OnGamepadRecentre() override;

    void HandleKey(const SDL_KeyboardEvent& key, bool paused);

    InputQueue& m_Input;
    std::function<void(int)> m_OnKey;
    Gamepads m_Gamepads;
    ScreenLook m_Look;
    bool m_Captured = false;
    bool m_Fullscreen = false;
    bool m_Pointing = false;
    std::optional<Pixel> m_Pointer;
    int m_PauseKey;
};

}  // namespace platform

// The page's mouse, keyboard and gamepads mapped onto the devices the game
// has, as the desktop maps them (see desktop_controls.h): the mouse held by
// pointer lock turns the head (a click on the canvas takes it, Esc frees it,
// and that click presses nothing), the left button is the touchpad, the
// wheel, W / S and the arrows up / down swipe up / down, A / D, Q / E and the
// arrows left / right swipe sideways, 1 / 2 / 3 choose the remote, R
// recentres; a gamepad with the browser's standard layout turns the head
// with its right stick, presses with A or the right trigger, swipes with its
// d-pad and shoulders, pauses with Start and recentres with Back. Other keys
// go to the run's controls and the game (C, P, ...).
//
// Letters that steer are read by their place on the keyboard (the event's
// code), so they sit under the same fingers on any layout; the keys handed on
// are read by what they say. The look itself is the flat screen's, shared
// with the desktop: see ScreenLook. The mouse and keys, or a pad, become the
// input device in use (for the texts that name controls) as they are used.
#pragma once

#include <emscripten/html5.h>

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/device/input_queue.h"
#include "platform/device/screen_look.h"

namespace platform {

class WebControls {
public:
    static constexpr float c_DegreesPerPixel = 0.15f;
    static constexpr float c_StickDeadZone = 0.2f;
    static constexpr double c_StickUse = 0.37;  // the desktop's, as a fraction of the stick's reach
    static constexpr float c_StickDegreesPerSecond = 150.0f;

    // `onKey` gets every key not mapped here, by its keyboard index;
    // `onPauseButton` the gamepad's Start.
    WebControls(InputQueue& input, std::function<void(int)> onKey, std::function<void()> onPauseButton);
    ~WebControls();
    WebControls(const WebControls&) = delete;
    WebControls& operator=(const WebControls&) = delete;

    void SetPreferences(int sensitivity, bool invertY) { m_Look.SetPreferences(sensitivity, invertY); }
    // While paused only the keys handed on are heeded.
    void SetPaused(bool paused) { m_Paused = paused; }
    // Per frame: the gamepads, and their sticks' turn over the frame's time.
    void Update(double seconds);
    // Lets go of the touchpad and frees the mouse.
    void ReleaseAll();

    const ScreenLook& Look() const { return m_Look; }
    int GamepadCount() const { return m_Pads; }

    // The game's name of a key from the browser's `key` value.
    static std::optional<int> KeyIndex(std::string_view key);

private:
    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void* self);
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* self);
    static EM_BOOL OnWheel(int type, const EmscriptenWheelEvent* event, void* self);

    void HandleKey(const EmscriptenKeyboardEvent& event);

    InputQueue& m_Input;
    std::function<void(int)> m_OnKey;
    std::function<void()> m_OnPauseButton;
    ScreenLook m_Look;
    bool m_Paused = false;
    int m_Pads = 0;
    // The gamepad buttons held at the last look, to see presses.
    std::array<std::array<bool, 17>, 4> m_Buttons{};
};

}  // namespace platform

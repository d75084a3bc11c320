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
// are read by what they say.
#pragma once

#include <emscripten/html5.h>

#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/device/input_queue.h"

namespace platform {

class WebControls {
public:
    static constexpr float c_MaxPitch = 85.0f;
    static constexpr float c_DegreesPerPixel = 0.15f;
    static constexpr float c_StickDeadZone = 0.2f;
    static constexpr float c_StickDegreesPerSecond = 150.0f;
    static constexpr float c_ConvergeMetres = 4.0f;

    struct Angles {
        float yaw = 0, pitch = 0;
        bool operator==(const Angles&) const = default;
    };

    // `onKey` gets every key not mapped here, by its keyboard index;
    // `onPauseButton` the gamepad's Start.
    WebControls(InputQueue& input, std::function<void(int)> onKey, std::function<void()> onPauseButton);
    ~WebControls();
    WebControls(const WebControls&) = delete;
    WebControls& operator=(const WebControls&) = delete;

    void SetPreferences(int sensitivity, bool invertY);
    // While paused only the keys handed on are heeded.
    void SetPaused(bool paused) { m_Paused = paused; }
    // Per frame: the gamepads, and their sticks' turn over the frame's time.
    void Update(double seconds);
    // Lets go of the touchpad and frees the mouse.
    void ReleaseAll();

    const Angles& Head() const { return m_Head; }
    // The active remote's hand, pointing where the head looks.
    std::optional<Angles> Hand() const;
    int GamepadCount() const { return m_Pads; }

    // The game's name of a key from the browser's `key` value.
    static std::optional<int> KeyIndex(std::string_view key);

private:
    static EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void* self);
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* self);
    static EM_BOOL OnWheel(int type, const EmscriptenWheelEvent* event, void* self);

    void HandleKey(const EmscriptenKeyboardEvent& event);
    void SetSource(unsigned source, bool held);
    void Turn(float yaw, float pitch);

    InputQueue& m_Input;
    std::function<void(int)> m_OnKey;
    std::function<void()> m_OnPauseButton;
    Angles m_Head;
    float m_Scale = 1.0f;
    bool m_InvertY = false;
    bool m_Paused = false;
    unsigned m_Sources = 0;  // what holds the touchpad down
    int m_Pads = 0;
    // The gamepad buttons held at the last look, to see presses.
    std::array<std::array<bool, 17>, 4> m_Buttons{};
};

}  // namespace platform

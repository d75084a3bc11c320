/*
 * Turns browser events and polled gamepads into head turns, swipes, touchpad holds and key
 * indices. The event callbacks are static and get the object back through `self`, so it must stay
 * at one address while they are registered. Update polls the pads and finds presses by comparing
 * each button with its state at the previous poll. Both paths check m_Paused before they steer,
 * and both feed the same m_Input and m_Look.
 */
#include "platform/web/web_controls.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/math.h"
#include "platform/device/input_device.h"
#include "platform/device/keyboard.h"
#include "platform/device/tracked_devices.h"
#include "platform/web/web_page.h"

namespace platform {
namespace {

const char* const c_Target = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
// Mouse and pads pass different sources to Hold, so their holds can be told apart.
constexpr unsigned c_MouseSource = 1;
constexpr unsigned c_PadSource = 2;

// The browser's standard gamepad layout.
enum PadButton {
    c_PadA = 0,
    c_PadLeftShoulder = 4,
    c_PadRightShoulder = 5,
    c_PadRightTrigger = 7,
    c_PadBack = 8,
    c_PadStart = 9,
    c_PadUp = 12,
    c_PadDown = 13,
    c_PadLeft = 14,
    c_PadRight = 15,
};

}  // namespace

WebControls::WebControls(InputQueue& input, std::function<void(int)> onKey, std::function<void()> onPauseButton)
    : m_Input(input), m_OnKey(std::move(onKey)), m_OnPauseButton(std::move(onPauseButton)), m_Look(input) {
    // Only key-down is needed, since no key here has a held state. The `true` asks for the capture
    // phase, ahead of handlers on elements inside the document.
    emscripten_set_keydown_callback(c_Target, this, true, &OnKey);
    emscripten_set_mousedown_callback(c_Target, this, false, &OnMouse);
    emscripten_set_mouseup_callback(c_Target, this, false, &OnMouse);
    emscripten_set_mousemove_callback(c_Target, this, false, &OnMouse);
    emscripten_set_wheel_callback("#canvas", this, true, &OnWheel);
}

WebControls::~WebControls() {
    // A null callback removes the handler; one left behind would be called with a pointer to a
    // destroyed object.
    emscripten_set_keydown_callback(c_Target, nullptr, true, nullptr);
    emscripten_set_mousedown_callback(c_Target, nullptr, false, nullptr);
    emscripten_set_mouseup_callback(c_Target, nullptr, false, nullptr);
    emscripten_set_mousemove_callback(c_Target, nullptr, false, nullptr);
    emscripten_set_wheel_callback("#canvas", nullptr, true, nullptr);
}

std::optional<int> WebControls::KeyIndex(std::string_view key) {
    if (key.size() == 1) {
        const char c = key[0];
        // Both cases of a letter give one index: "w" is looked up as "W".
        if (c >= 'a' && c <= 'z') return Keyboard::KeyIndex(std::string(1, static_cast<char>(c - 'a' + 'A')));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return Keyboard::KeyIndex(std::string(1, c));
        if (c == ' ') return Keyboard::KeyIndex("Space");
        return std::nullopt;
    }
    struct Named {
        std::string_view browser, game;
    };
    static constexpr Named c_Named[] = {
        {"Enter", "Return"},        {"Escape", "Escape"},         {"Tab", "Tab"},
        {"Backspace", "Backspace"}, {"ArrowUp", "UpArrow"},       {"ArrowDown", "DownArrow"},
        {"ArrowLeft", "LeftArrow"}, {"ArrowRight", "RightArrow"}, {"Delete", "Delete"},
    };
    for (const Named& named : c_Named)
        if (key == named.browser) return Keyboard::KeyIndex(named.game);
    // Only the first digit is tested, so "F10" to "F12" pass as well; the lookup gets the whole
    // name.
    if (key.size() >= 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') return Keyboard::KeyIndex(key);
    return std::nullopt;
}

EM_BOOL WebControls::OnKey(int, const EmscriptenKeyboardEvent* event, void* self) {
    static_cast<WebControls*>(self)->HandleKey(*event);
    // The page keeps its own keys (reload, developer tools, full screen).
    const std::string_view key = event->key;
    // True cancels the browser's own action for the key. HandleKey has run by then in either case.
    return !(event->ctrlKey || event->metaKey || event->altKey || key == "F5" || key == "F11" || key == "F12");
}

void WebControls::HandleKey(const EmscriptenKeyboardEvent& event) {
    // Auto-repeat would turn one held key into a string of swipes.
    if (event.repeat) return;
    InputDevices::Set(InputDevice::Desktop);
    const std::string_view code = event.code;
    const std::string_view key = event.key;
    if (key == "Escape") {
        // The browser frees the pointer itself; the key goes on to the game.
        ReleaseAll();
    } else if (!m_Paused) {
        using Swipe = InputQueue::Swipe;
        // Each return here ends the handling, so a key that steers is not also handed to m_OnKey.
        if (code == "KeyW" || code == "ArrowUp") return m_Input.PushSwipe(Swipe::Up);
        if (code == "KeyS" || code == "ArrowDown") return m_Input.PushSwipe(Swipe::Down);
        if (code == "KeyA" || code == "KeyQ" || code == "ArrowLeft") return m_Input.PushSwipe(Swipe::Left);
        if (code == "KeyD" || code == "KeyE" || code == "ArrowRight") return m_Input.PushSwipe(Swipe::Right);
        if (key == "1") return TrackedDevices::SetController(ActiveController::Touchpad);
        if (key == "2") return TrackedDevices::SetController(ActiveController::RightHand);
        if (key == "3") return TrackedDevices::SetController(ActiveController::LeftHand);
        if (key == "r" || key == "R") return m_Look.Recentre();
    }
    // Reached by Escape, by keys not mapped above and, while paused, by the steering keys too:
    // "ArrowUp" then goes on as "UpArrow".
    if (const std::optional<int> index = KeyIndex(key)) m_OnKey(*index);
}

EM_BOOL WebControls::OnMouse(int type, const EmscriptenMouseEvent* event, void* self) {
    auto& controls = *static_cast<WebControls*>(self);
    const bool locked = web_page::IsPointerLocked();
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        if (locked) InputDevices::Set(InputDevice::Desktop);
        // Relative movement is used because a locked pointer's position stands still. 100 pixels
        // turn the look 15 degrees before Scale is applied.
        if (locked && !controls.m_Paused)
            controls.m_Look.Turn(static_cast<float>(event->movementX) * c_DegreesPerPixel * controls.m_Look.Scale(),
                                 static_cast<float>(event->movementY) * c_DegreesPerPixel * controls.m_Look.Scale());
        return false;
    }
    // The click that takes the mouse (the page asks for the lock) is no press.
    if (event->button != 0 || controls.m_Paused || !locked) return false;
    InputDevices::Set(InputDevice::Desktop);
    controls.m_Look.Hold(c_MouseSource, type == EMSCRIPTEN_EVENT_MOUSEDOWN);
    return true;
}

EM_BOOL WebControls::OnWheel(int, const EmscriptenWheelEvent* event, void* self) {
    auto& controls = *static_cast<WebControls*>(self);
    // The wheel is consumed while paused too, so the page does not scroll.
    if (controls.m_Paused) return true;
    InputDevices::Set(InputDevice::Desktop);
    // One swipe per event, however large the step; a purely sideways scroll has deltaY 0 and gives
    // none.
    if (event->deltaY < 0) controls.m_Input.PushSwipe(InputQueue::Swipe::Up);
    if (event->deltaY > 0) controls.m_Input.PushSwipe(InputQueue::Swipe::Down);
    return true;
}

void WebControls::ReleaseAll() {
    m_Look.LetGo();
    web_page::ReleasePointer();
}

void WebControls::Update(double seconds) {
    m_Pads = 0;
    // Takes the snapshot that the count and status calls below read, so it must come first.
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int count = std::min(emscripten_get_num_gamepads(), static_cast<int>(m_Buttons.size()));
    bool held = false;
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent pad{};
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) continue;
        // The PadButton numbers hold only for the standard mapping.
        if (std::strcmp(pad.mapping, "standard") != 0) continue;
        ++m_Pads;
        std::array<bool, 17>& before = m_Buttons[static_cast<std::size_t>(i)];
        // A button the pad does not have reads as up. `pressed` is true only in the poll where a
        // button goes from up to down.
        const auto down = [&](int button) { return button < pad.numButtons && pad.digitalButton[button]; };
        const auto pressed = [&](int button) { return down(button) && !before[static_cast<std::size_t>(button)]; };
        // A button pressed, or a stick pushed well away from its middle: the player took the pad.
        for (int b = 0; b < static_cast<int>(before.size()); ++b)
            if (pressed(b)) InputDevices::Set(InputDevice::Gamepad);
        for (int a = 0; a < std::min(pad.numAxes, 4); ++a)
            if (std::abs(pad.axis[a]) > c_StickUse) InputDevices::Set(InputDevice::Gamepad);
        // Start is reported while paused too. m_Paused is read after the callback, so a pause it
        // sets already holds for the rest of this pad's input.
        if (pressed(c_PadStart)) m_OnPauseButton();
        if (!m_Paused) {
            // The trigger is analogue and counts as held past half its travel; any one pad is
            // enough to hold.
            held = held || down(c_PadA) || (pad.numButtons > c_PadRightTrigger && pad.analogButton[c_PadRightTrigger] > 0.5);
            if (pressed(c_PadUp)) m_Input.PushSwipe(InputQueue::Swipe::Up);
            if (pressed(c_PadDown)) m_Input.PushSwipe(InputQueue::Swipe::Down);
            if (pressed(c_PadLeft) || pressed(c_PadLeftShoulder)) m_Input.PushSwipe(InputQueue::Swipe::Left);
            if (pressed(c_PadRight) || pressed(c_PadRightShoulder)) m_Input.PushSwipe(InputQueue::Swipe::Right);
            if (pressed(c_PadBack)) m_Look.Recentre();
            if (pad.numAxes >= 4) {
                const float x = static_cast<float>(pad.axis[2]), y = static_cast<float>(pad.axis[3]);
                const float length = std::sqrt(x * x + y * y);
                if (length > c_StickDeadZone) {
                    // Rescales the stick so its length grows from 0 at the dead zone's edge to 1
                    // at full reach, with no jump. For x = 0.6, y = 0: 0.4 / 0.8 / 0.6 = 0.833,
                    // and x * scale = 0.5.
                    const float scale = (length - c_StickDeadZone) / (1.0f - c_StickDeadZone) / length;
                    const float turn = c_StickDegreesPerSecond * static_cast<float>(seconds) * m_Look.Scale();
                    // Squaring with the sign kept makes small pushes finer: 0.5 becomes 0.25, so a
                    // frame of 1/60 s turns 0.625 degrees instead of 1.25, before Scale.
                    m_Look.Turn(x * scale * std::abs(x * scale) * turn, y * scale * std::abs(y * scale) * turn);
                }
            }
        }
        // Stored while paused as well, so a button held through the end of a pause is not taken
        // for a new press.
        for (int b = 0; b < static_cast<int>(before.size()); ++b)
            before[static_cast<std::size_t>(b)] = down(b);
    }
    // Called once after all pads, so one pad at rest cannot undo another's hold. While paused
    // `held` stays false, which ends the pads' hold.
    m_Look.Hold(c_PadSource, held);
}

}  // namespace platform

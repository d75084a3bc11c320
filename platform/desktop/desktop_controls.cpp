/*
 * Turns SDL's keyboard, mouse and controller events into swipes, touchpad holds, head turns and
 * key indices. Handle sorts each event: keys go to HandleKey, the mouse is dealt with in place,
 * and the rest goes to m_Gamepads, which answers through the OnGamepad callbacks. What comes of it
 * lands in m_Input, m_Look or m_OnKey, so mouse and pads share one view and one swipe queue.
 * m_Captured and m_Pointing decide what mouse movement and the left button mean; stick movement
 * takes effect only when Update runs.
 */
#include "platform/desktop/desktop_controls.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/device/keyboard.h"

namespace platform {
namespace {

// Mouse and pads report their touchpad holds under separate numbers, so a release names just the
// source that let go.
constexpr unsigned c_MouseSource = 1;
constexpr unsigned c_GamepadSource = 2;

}  // namespace

// `input` is kept by reference and must outlive this object. The keyboard has to know the name
// "P", since its index is taken here without a test.
DesktopControls::DesktopControls(InputQueue& input, std::function<void(int)> onKey)
    : m_Input(input),
      m_OnKey(std::move(onKey)),
      m_Gamepads(*this),
      m_Look(input),
      m_PauseKey(*Keyboard::KeyIndex("P")) {}

// Letters, digits and F keys each form an unbroken run of key codes, so the distance from the
// first gives the name: SDLK_c is 2 past SDLK_a, 'A' + 2 is "C", and SDLK_F5 gives 4 + 1, "F5".
std::optional<int> DesktopControls::KeyIndex(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return Keyboard::KeyIndex(std::string(1, static_cast<char>('A' + (key - SDLK_a))));
    if (key >= SDLK_0 && key <= SDLK_9)
        return Keyboard::KeyIndex(std::string(1, static_cast<char>('0' + (key - SDLK_0))));
    if (key >= SDLK_F1 && key <= SDLK_F12) return Keyboard::KeyIndex(fmt::format("F{}", key - SDLK_F1 + 1));
    switch (key) {
        case SDLK_SPACE:
            return Keyboard::KeyIndex("Space");
        case SDLK_RETURN:
        // Both Enter keys share one name, so the game cannot tell them apart.
        case SDLK_KP_ENTER:
            return Keyboard::KeyIndex("Return");
        case SDLK_ESCAPE:
            return Keyboard::KeyIndex("Escape");
        case SDLK_TAB:
            return Keyboard::KeyIndex("Tab");
        case SDLK_BACKSPACE:
            return Keyboard::KeyIndex("Backspace");
        case SDLK_UP:
            return Keyboard::KeyIndex("UpArrow");
        case SDLK_DOWN:
            return Keyboard::KeyIndex("DownArrow");
        case SDLK_LEFT:
            return Keyboard::KeyIndex("LeftArrow");
        case SDLK_RIGHT:
            return Keyboard::KeyIndex("RightArrow");
        case SDLK_LSHIFT:
            return Keyboard::KeyIndex("LeftShift");
        case SDLK_RSHIFT:
            return Keyboard::KeyIndex("RightShift");
        case SDLK_LCTRL:
            return Keyboard::KeyIndex("LeftControl");
        case SDLK_RCTRL:
            return Keyboard::KeyIndex("RightControl");
        case SDLK_DELETE:
            return Keyboard::KeyIndex("Delete");
        default:
            return std::nullopt;
    }
}

void DesktopControls::CaptureMouse(bool capture) {
    if (capture == m_Captured) return;
    // Set whatever SDL answers: motion must still turn the head when the pointer cannot be held.
    m_Captured = capture;
    // Where relative mode is missing SDL still reports motion, only the
    // pointer is not held in the window.
    if (SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE) != 0 && capture)
        Log::Info(fmt::format("Desktop: the mouse cannot be held in the window: {}", SDL_GetError()));
}

// Pointing mode is left as it is; only holds and the capture end.
void DesktopControls::ReleaseAll() {
    m_Look.Hold(c_MouseSource, false);
    m_Gamepads.ReleaseAll();
    CaptureMouse(false);
}

void DesktopControls::SetPointing(bool on) {
    if (on == m_Pointing) return;
    m_Pointing = on;
    m_Pointer.reset();
    // A press begun in one mode must not stay held in the other, where its release may be read
    // differently.
    m_Look.Hold(c_MouseSource, false);
    // Where the mouse already stands over the window is where it points.
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    // Without this the pointer would stay empty until the mouse next moved. While the mouse is
    // captured, or outside the window, it does stay empty.
    if (on && !m_Captured && SDL_GetMouseFocus()) m_Pointer = Pixel{x, y};
}

bool DesktopControls::TakeFullscreenRequest() {
    // Reading clears the request, so several F11 presses between two calls count as one.
    return std::exchange(m_Fullscreen, false);
}

void DesktopControls::HandleKey(const SDL_KeyboardEvent& key, bool paused) {
    // Key releases and auto-repeat are dropped: a key held down gives one swipe, not a stream of
    // them.
    if (key.type != SDL_KEYDOWN || key.repeat) return;
    if (key.keysym.sym == SDLK_F11) {
        m_Fullscreen = true;
        return;
    }
    // Escape is handled before the pause test, so it frees the mouse and is handed on in either
    // state.
    if (key.keysym.sym == SDLK_ESCAPE) {
        CaptureMouse(false);
        if (const std::optional<int> index = KeyIndex(key.keysym.sym)) m_OnKey(*index);
        return;
    }
    if (!paused) {
        using Swipe = InputQueue::Swipe;
        // Places on the keyboard are tried before what the keys say. On a French layout the key at
        // W's place says Z, and it still swipes up.
        switch (key.keysym.scancode) {
            case SDL_SCANCODE_W:
            case SDL_SCANCODE_UP:
                m_Input.PushSwipe(Swipe::Up);
                return;
            case SDL_SCANCODE_S:
            case SDL_SCANCODE_DOWN:
                m_Input.PushSwipe(Swipe::Down);
                return;
            case SDL_SCANCODE_A:
            case SDL_SCANCODE_Q:
            case SDL_SCANCODE_LEFT:
                m_Input.PushSwipe(Swipe::Left);
                return;
            case SDL_SCANCODE_D:
            case SDL_SCANCODE_E:
            case SDL_SCANCODE_RIGHT:
                m_Input.PushSwipe(Swipe::Right);
                return;
            default:
                break;
        }
        switch (key.keysym.sym) {
            case SDLK_1:
                TrackedDevices::SetController(ActiveController::Touchpad);
                return;
            case SDLK_2:
                TrackedDevices::SetController(ActiveController::RightHand);
                return;
            case SDLK_3:
                TrackedDevices::SetController(ActiveController::LeftHand);
                return;
            case SDLK_r:
                Recentre();
                return;
            default:
                break;
        }
    }
    // Reached in play by keys that have no control above, and during a pause by the steering,
    // remote and R keys as well. Keys without a name are dropped.
    if (const std::optional<int> index = KeyIndex(key.keysym.sym)) m_OnKey(*index);
}

void DesktopControls::Handle(const SDL_Event& event, bool paused) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKey(event.key, paused);
            return;
        case SDL_MOUSEMOTION:
            // At a scale of 1, 10 counts to the right turn the head 10 × 0.15 = 1.5 degrees.
            // Movement during a pause is discarded, not saved up for later.
            if (m_Captured && !paused)
                m_Look.Turn(static_cast<float>(event.motion.xrel) * c_DegreesPerCount * m_Look.Scale(),
                            static_cast<float>(event.motion.yrel) * c_DegreesPerCount * m_Look.Scale());
            // Not tied to `paused`: the pointer follows the free mouse during a pause too.
            if (m_Pointing && !m_Captured) m_Pointer = Pixel{event.motion.x, event.motion.y};
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A button release during a pause is dropped as well, so a hold from before it has to
            // be ended by ReleaseAll.
            if (event.button.button != SDL_BUTTON_LEFT || paused) return;
            if (m_Pointing && !m_Captured) {
                m_Look.Hold(c_MouseSource, event.type == SDL_MOUSEBUTTONDOWN);
                return;
            }
            if (!m_Captured) {
                // The click that takes the mouse is not a press.
                if (event.type == SDL_MOUSEBUTTONDOWN) CaptureMouse(true);
                return;
            }
            m_Look.Hold(c_MouseSource, event.type == SDL_MOUSEBUTTONDOWN);
            return;
        case SDL_MOUSEWHEEL: {
            if (paused) return;
            // One wheel event gives one swipe, however many notches it reports. A flipped wheel
            // has its sign turned back first: y = -2 becomes 2 and swipes up. A purely sideways
            // scroll has y = 0 and does nothing.
            int y = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            if (y > 0) m_Input.PushSwipe(InputQueue::Swipe::Up);
            if (y < 0) m_Input.PushSwipe(InputQueue::Swipe::Down);
            return;
        }
        default:
            m_Gamepads.Handle(event, paused);
            return;
    }
}

// Sticks report a position, not a movement, so their turn has to be worked out from the frame's
// time. Call it once per frame; calling it twice would turn the head twice as far.
void DesktopControls::Update(double seconds) {
    float yaw = 0, pitch = 0;
    m_Gamepads.Turn(seconds, m_Look.Scale(), yaw, pitch);
    if (yaw != 0 || pitch != 0) m_Look.Turn(yaw, pitch);
}

void DesktopControls::OnGamepadTouchpad(bool held) {
    m_Look.Hold(c_GamepadSource, held);
}

void DesktopControls::OnGamepadSwipe(InputQueue::Swipe direction) {
    m_Input.PushSwipe(direction);
}

void DesktopControls::OnGamepadPause() {
    // Takes the same way out as the P key, so whoever receives the keys needs no separate case for
    // gamepads.
    m_OnKey(m_PauseKey);
}

void DesktopControls::OnGamepadRecentre() {
    Recentre();
}

}  // namespace platform

/*
 * Turns SDL controller events into touchpad, swipe, pause and recentre calls on a listener, and
 * stick positions into head movement. Handle keeps the list of pads up to date from plug events
 * and stores what each pad holds; Turn then reads the stored sticks for a time step, and Pulse
 * sends rumble the other way. The A buttons and right triggers of all pads share one count, so the
 * listener hears only when the first goes down and the last comes up. Pads appear only if, after
 * Open, SDL's events are passed to Handle.
 */
#include "platform/desktop/gamepads.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace platform {
namespace {

// Sint16 reaches one further below zero than above: -32768 / 32767 is slightly under -1, and the
// clamp brings it back.
float Axis(Sint16 value) {
    return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
}

const char* NameOf(SDL_GameController* controller) {
    const char* name = SDL_GameControllerName(controller);
    return name ? name : "unnamed";
}

}  // namespace

Gamepads::Gamepads(Listener& listener) : m_Listener(listener) {
    m_Pads.reserve(8);
}

Gamepads::~Gamepads() {
    Close();
}

bool Gamepads::Open() {
    if (m_Opened) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(fmt::format("Desktop: gamepads cannot be used: {}", SDL_GetError()));
        return false;
    }
    m_Opened = true;
    // Pads already plugged in arrive as device-added events.
    return true;
}

void Gamepads::Close() {
    // Controllers are closed while their subsystem still runs. The count is zeroed directly, so no
    // listener call is made from here, nor from the destructor that calls this.
    for (Pad& pad : m_Pads)
        SDL_GameControllerClose(pad.controller);
    m_Pads.clear();
    m_Held = 0;
    if (m_Opened) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        m_Opened = false;
    }
}

Gamepads::Pad* Gamepads::Find(SDL_JoystickID id) {
    for (Pad& pad : m_Pads)
        if (pad.id == id) return &pad;
    return nullptr;
}

void Gamepads::Add(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;  // reported by the joystick event
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Log::Warning(fmt::format("Desktop: a gamepad cannot be opened: {}", SDL_GetError()));
        return;
    }
    // The device index serves only to open the pad. Later events name it by its instance id, so
    // that is what Find compares.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (Find(id)) {
        SDL_GameControllerClose(controller);  // already open: SDL hands out another reference
        return;
    }
    Pad pad;
    pad.controller = controller;
    pad.id = id;
    pad.rumble = SDL_GameControllerHasRumble(controller) == SDL_TRUE;
    m_Pads.push_back(pad);
    Log::Info(fmt::format("Desktop: gamepad \"{}\" connected{}", NameOf(controller),
                          pad.rumble ? ", with rumble" : ""));
}

// Inputs still held are let go first. If a pad unplugged with A down simply vanished, its share
// would stay in m_Held and the touchpad would never be reported as released.
void Gamepads::Remove(SDL_JoystickID id) {
    Pad* pad = Find(id);
    if (!pad) return;
    SetHeld(*pad, pad->aHeld, false);
    SetHeld(*pad, pad->triggerHeld, false);
    Log::Info(fmt::format("Desktop: gamepad \"{}\" disconnected", NameOf(pad->controller)));
    SDL_GameControllerClose(pad->controller);
    // The pointer's distance from the start of the vector is the pad's index. Erasing moves later
    // pads down, so `pad` must not be used after this.
    m_Pads.erase(m_Pads.begin() + (pad - m_Pads.data()));
}

// `input` is one of a pad's own flags, and m_Held counts the flags that are set. Pressing A and
// then the trigger goes 0, 1, 2 and reports only the first step; releasing both goes 2, 1, 0 and
// reports only the last. The early return keeps repeated states from being counted twice.
void Gamepads::SetHeld(Pad&, bool& input, bool held) {
    if (input == held) return;
    input = held;
    const bool wasHeld = m_Held > 0;
    m_Held += held ? 1 : -1;
    if ((m_Held > 0) != wasHeld) m_Listener.OnGamepadTouchpad(m_Held > 0);
}

void Gamepads::ReleaseAll() {
    for (Pad& pad : m_Pads) {
        SetHeld(pad, pad.aHeld, false);
        SetHeld(pad, pad.triggerHeld, false);
        // A stick held still sends no new event, so after this it turns nothing until it moves
        // again.
        pad.stickX = pad.stickY = 0;
        pad.boost = 0;
    }
}

void Gamepads::Handle(const SDL_Event& event, bool paused) {
    switch (event.type) {
        case SDL_JOYDEVICEADDED:
            if (!SDL_IsGameController(event.jdevice.which)) {
                const char* name = SDL_JoystickNameForIndex(event.jdevice.which);
                Log::Info(
                    fmt::format("Desktop: gamepad \"{}\" has no known button layout and is ignored "
                                "(SDL_GAMECONTROLLERCONFIG "
                                "can give it one)",
                                name ? name : "unnamed"));
            }
            return;
        case SDL_CONTROLLERDEVICEADDED:
            Add(event.cdevice.which);
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            // For a removal `which` is the instance id, whereas for the addition above it is a
            // device index.
            Remove(event.cdevice.which);
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Pad* pad = Find(event.cbutton.which);
            if (!pad) return;
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            // Button releases are dropped here too, so a button held when the pause begins stays
            // counted unless ReleaseAll is called. A release that arrives after the pause for a
            // press made during it changes nothing, since SetHeld sees no difference.
            if (paused) {
                if (down && event.cbutton.button == SDL_CONTROLLER_BUTTON_START) m_Listener.OnGamepadPause();
                return;
            }
            switch (event.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                    SetHeld(*pad, pad->aHeld, down);
                    return;
                case SDL_CONTROLLER_BUTTON_START:
                    if (down) m_Listener.OnGamepadPause();
                    return;
                case SDL_CONTROLLER_BUTTON_BACK:
                    if (down) m_Listener.OnGamepadRecentre();
                    return;
                default:
                    break;
            }
            // A needed both edges and has returned above; swipes happen once, on the press.
            if (!down) return;
            using Swipe = InputQueue::Swipe;
            switch (event.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_UP:
                    m_Listener.OnGamepadSwipe(Swipe::Up);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                    m_Listener.OnGamepadSwipe(Swipe::Down);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
                    m_Listener.OnGamepadSwipe(Swipe::Left);
                    break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
                    m_Listener.OnGamepadSwipe(Swipe::Right);
                    break;
                default:
                    break;
            }
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad* pad = Find(event.caxis.which);
            if (!pad || paused) return;
            const float value = Axis(event.caxis.value);
            switch (event.caxis.axis) {
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    pad->stickX = value;
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    pad->stickY = value;
                    break;
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                    // Apart thresholds, so a trigger resting near one does not chatter.
                    if (!pad->triggerHeld && value > c_TriggerDown) SetHeld(*pad, pad->triggerHeld, true);
                    // With 0.5 and 0.3, a pull to 0.55 presses, easing back to 0.4 changes
                    // nothing, and 0.25 releases.
                    if (pad->triggerHeld && value < c_TriggerUp) SetHeld(*pad, pad->triggerHeld, false);
                    break;
                default:
                    break;
            }
            return;
        }
        default:
            return;
    }
}

// Adds up the turn of every pad. A stick at (0.6, 0) has reach 0.5 and response 0.25, which at
// normal scale without boost gives 37.5 degrees of yaw per second. Call it once per time step,
// because it also advances each pad's boost timer by `seconds`.
void Gamepads::Turn(double seconds, float speedScale, float& yaw, float& pitch) {
    yaw = pitch = 0;
    const auto dt = static_cast<float>(seconds);
    for (Pad& pad : m_Pads) {
        const float magnitude = std::min(std::hypot(pad.stickX, pad.stickY), 1.0f);
        if (magnitude <= c_DeadZone) {
            pad.boost = 0;
            continue;
        }
        // Rescales what lies outside the dead zone to 0..1, so the speed grows from zero at its
        // edge instead of jumping.
        const float reach = (magnitude - c_DeadZone) / (1.0f - c_DeadZone);
        const float response = reach * reach;
        // A response over 0.95 needs a tilt of about 0.98. Anything less restarts the timer; 0.25
        // s of full tilt gives a boost of 1.5, and from 0.5 s on it stays at 2.
        pad.boost = response > 0.95f ? pad.boost + dt : 0.0f;
        const float boost = 1.0f + (c_MaxBoost - 1.0f) * std::min(pad.boost / c_BoostSeconds, 1.0f);
        // Dividing by the magnitude leaves only the stick's direction in the products below, as
        // the response already holds the strength. The magnitude is above 0.2 here, so this never
        // divides by zero.
        const float speed = c_DegreesPerSecond * speedScale * boost * response / magnitude;
        yaw += pad.stickX * speed * dt;
        pitch += pad.stickY * speed * dt;
    }
}

void Gamepads::Pulse(float strength, float seconds) {
    // Clamping comes before the casts, so the values fit their integer types: strength 0.5 becomes
    // 32767, and 5 seconds or more become 5000 ms. Both motors get the same level.
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
    const auto ms = static_cast<Uint32>(std::clamp(seconds, 0.0f, 5.0f) * 1000.0f);
    for (const Pad& pad : m_Pads)
        if (pad.rumble) SDL_GameControllerRumble(pad.controller, level, level, ms);
}

}  // namespace platform

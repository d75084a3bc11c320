// Gamepads through SDL's game controller API, plugged in or out at any time.
//
// Every pad that SDL knows a mapping for is used at once (SDL's own database,
// or one given in SDL_GAMECONTROLLERCONFIG); a pad without a mapping is
// ignored, with one info line that says how to give it one. All pads act
// together:
//
//   right stick              turns the head: a radial dead zone, a squared
//                            response for fine aim, and up to twice the speed
//                            after half a second at full tilt
//   A, right trigger         the touchpad (held while any of them is held)
//   d-pad                    swipes up, down, left, right
//   left / right shoulder    swipes left / right (weapon change)
//   Start                    the pause key
//   Back                     recentre the view
//
// Rumble: pads that have it play every Haptics pulse (a shot, a strike taken).
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/device/haptics.h"
#include "platform/device/input_queue.h"

namespace platform {

class Gamepads : public Haptics::Device {
public:
    static constexpr float c_DeadZone = 0.2f;
    static constexpr float c_DegreesPerSecond = 150.0f;
    static constexpr float c_MaxBoost = 2.0f;
    static constexpr float c_BoostSeconds = 0.5f;
    static constexpr float c_TriggerDown = 0.5f;
    static constexpr float c_TriggerUp = 0.3f;

    // What the pads ask for.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void OnGamepadTouchpad(bool held) = 0;
        virtual void OnGamepadSwipe(InputQueue::Swipe direction) = 0;
        virtual void OnGamepadPause() = 0;
        virtual void OnGamepadRecentre() = 0;
    };

    explicit Gamepads(Listener& listener);
    ~Gamepads() override;
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Starts SDL's controller subsystem; false (with a warning) when it cannot.
    bool Open();
    void Close();

    // Controller and joystick events; others are ignored. While `paused`
    // only Start (and plugging) is heeded.
    void Handle(const SDL_Event& event, bool paused);
    // Lets go of everything held (focus lost, pause).
    void ReleaseAll();

    // The head's turn over `seconds` from every stick, in degrees (yaw right,
    // pitch down), at `speedScale` times the standard speed.
    void Turn(double seconds, float speedScale, float& yaw, float& pitch);

    int Count() const { return static_cast<int>(m_Pads.size()); }

    void Pulse(float strength, float seconds) override;

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        float stickX = 0, stickY = 0;
        bool aHeld = false, triggerHeld = false;
        float boost = 0;  // seconds at full tilt
        bool rumble = false;
    };
    Pad* Find(SDL_JoystickID id);
    void Add(int deviceIndex);
    void Remove(SDL_JoystickID id);
    void SetHeld(Pad& pad, bool& input, bool held);

    Listener& m_Listener;
    std::vector<Pad> m_Pads;
    int m_Held = 0;  // inputs held across the pads
    bool m_Opened = false;
};

}  // namespace platform

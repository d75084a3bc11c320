// Vibration of what the player holds: a gamepad's rumble, a headset
// controller's haptics. Whoever wants a pulse asks here; the front end in use
// registers the device that plays it. With none registered (headless runs,
// a keyboard and mouse) a pulse does nothing.
#pragma once

namespace platform {

class Haptics {
public:
    class Device {
    public:
        virtual ~Device() = default;
        // `strength` from 0 to 1, for `seconds`.
        virtual void Pulse(float strength, float seconds) = 0;
    };

    // Null for none. The device must outlive its registration.
    static void SetDevice(Device* device);
    static void Pulse(float strength, float seconds);
};

}  // namespace platform

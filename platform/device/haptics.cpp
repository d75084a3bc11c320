/*
 * Passes a pulse to the one registered device, if there is one.
 */
#include "platform/device/haptics.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

Haptics::Device*& Current() {
    static Haptics::Device* device = nullptr;
    return device;
}

}  // namespace

void Haptics::SetDevice(Device* device) {
    Current() = device;
}

void Haptics::Pulse(float strength, float seconds) {
    // NaN has to go before the clamp, which would let it through.
    if (!Current() || !std::isfinite(strength) || !std::isfinite(seconds) || seconds <= 0.0f) return;
    Current()->Pulse(std::clamp(strength, 0.0f, 1.0f), seconds);
}

}  // namespace platform

/*
 * Holds one process-wide clock that BeginFrame advances and the getters read back, unchanged until
 * the next BeginFrame or Reset.
 */
#include "platform/core/time.h"

namespace platform {
namespace {
struct ClockState {
    float delta = 0;
    std::uint64_t frame = 0;
    double now = 0;
};
ClockState g_Clock;
}  // namespace

float Time::DeltaTime() {
    return g_Clock.delta;
}
std::uint64_t Time::FrameCount() {
    return g_Clock.frame;
}
double Time::Now() {
    return g_Clock.now;
}

void Time::BeginFrame(double deltaSeconds) {
    g_Clock.delta = static_cast<float>(deltaSeconds);
    g_Clock.frame += 1;
    // Sums the double, not the narrowed delta, so float rounding does not build up.
    g_Clock.now += deltaSeconds;
}

void Time::Reset() {
    g_Clock = {};
}

}  // namespace platform

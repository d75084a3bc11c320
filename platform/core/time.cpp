/*
 * Keeps one process-wide clock record that BeginFrame advances and the getters only read, so reads
 * between two BeginFrame calls agree.
 */
#include "platform/core/time.h"

namespace platform {
namespace {
struct ClockState {
    float delta = 0;
    float frame_seconds = 0;
    bool stopped = false;
    std::uint64_t frame = 0;
    double now = 0;
    double run = 0;
};
ClockState g_Clock;
}  // namespace

float Time::DeltaTime() {
    return g_Clock.delta;
}
float Time::FrameSeconds() {
    return g_Clock.frame_seconds;
}
bool Time::IsStopped() {
    return g_Clock.stopped;
}
std::uint64_t Time::FrameCount() {
    return g_Clock.frame;
}
double Time::Now() {
    return g_Clock.now;
}
double Time::RunTime() {
    return g_Clock.run;
}

void Time::BeginFrame(double deltaSeconds, bool stopped) {
    g_Clock.frame_seconds = static_cast<float>(deltaSeconds);
    g_Clock.stopped = stopped;
    g_Clock.delta = stopped ? 0.0f : g_Clock.frame_seconds;
    g_Clock.frame += 1;
    // Both sums add the double, not the narrowed float, so float rounding does not build up. A
    // running then a stopped frame of 0.02 s leave now at 0.02, run at 0.04.
    if (!stopped) g_Clock.now += deltaSeconds;
    g_Clock.run += deltaSeconds;
}

void Time::Reset() {
    // Restores the member defaults, so the next BeginFrame is frame 1 again.
    g_Clock = {};
}

}  // namespace platform

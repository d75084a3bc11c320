// Real frame times for the desktop: measured once per frame, at its start,
// from the monotonic clock, and clamped to at most 0.1 s (a stall of the
// machine becomes a slow frame, not a leap in game time) and at least
// 0.1 ms (a frame always moves time on).
//
// With vsync the swap waits for the display and Pace has nothing left to
// wait; without it (or where it is ignored, as under Xvfb) Pace sleeps out
// the rest of the display's refresh period, so the game does not spin a core
// drawing frames no one sees.
#pragma once

#include <chrono>

#include "platform/desktop/timing_histogram.h"

namespace platform {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    void SetRefreshRate(int hz);

    // The time of the frame that starts now.
    double NextFrame();
    // The next frame's time is one refresh period, whatever passed since the
    // last (after a pause).
    void Restart() { m_HasLast = false; }
    // After presenting: waits out the rest of the refresh period since the
    // frame began.
    void Pace();
    // Waits one refresh period (while paused).
    void Idle() const;

    Clock::time_point FrameStart() const { return m_Last; }
    // The measured intervals between frame starts, before clamping.
    const TimingHistogram& Intervals() const { return m_Intervals; }
    // The display's refresh period, seconds.
    double Period() const { return m_Period; }

private:
    double m_Period = 1.0 / 60.0;
    Clock::time_point m_Last{};
    bool m_HasLast = false;
    TimingHistogram m_Intervals;
};

}  // namespace platform

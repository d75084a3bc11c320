#include "platform/desktop/frame_pacer.h"

#include <algorithm>
#include <thread>

#include "platform/core/time.h"

namespace platform {

void FramePacer::SetRefreshRate(int hz) {
    m_Period = 1.0 / std::clamp(hz, 24, 500);
}

double FramePacer::NextFrame() {
    const Clock::time_point now = Clock::now();
    double seconds = m_Period;
    if (m_HasLast) {
        seconds = std::chrono::duration<double>(now - m_Last).count();
        m_Intervals.Add(seconds);
    }
    m_Last = now;
    m_HasLast = true;
    return std::clamp(seconds, Time::c_MinFrameSeconds, Time::c_MaxFrameSeconds);
}

void FramePacer::Pace() {
    // A little short of the period, so that a swap that does wait for the
    // display is never made to miss it.
    const auto due =
        m_Last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(m_Period * 0.95));
    std::this_thread::sleep_until(due);
}

void FramePacer::Idle() const {
    std::this_thread::sleep_for(std::chrono::duration<double>(m_Period));
}

}  // namespace platform

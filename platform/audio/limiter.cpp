#include "platform/audio/limiter.h"

#include <algorithm>
#include <cmath>

namespace platform {

Limiter::Limiter(int sampleRate)
    : m_Ceiling(std::pow(10.0f, c_CeilingDb / 20.0f)),
      m_Release(1.0f - std::exp(-1.0f / (c_ReleaseSeconds * static_cast<float>(std::max(sampleRate, 1))))) {
    m_Needed.fill(1.0f);
    m_Held.fill(1.0f);
}

void Limiter::Process(float* stereo, int frames) {
    const auto wrap = [](std::size_t i, std::size_t size) { return i >= size ? i - size : i; };
    for (int i = 0; i < frames; ++i) {
        float* frame = stereo + 2 * i;
        const float peak = std::max(std::abs(frame[0]), std::abs(frame[1]));
        float needed = peak > m_Ceiling ? m_Ceiling / peak : 1.0f;
        if (!std::isfinite(needed)) needed = 0.0f;  // a NaN or infinity is silenced, not passed on

        // Running minimum over the last c_Window needed gains: the queue holds
        // the slots of rising gains, the oldest (and lowest) first.
        m_Needed[m_NeededAt] = needed;
        while (m_QueueSize > 0 &&
               m_Needed[m_MinQueue[wrap(m_QueueHead + m_QueueSize - 1, c_Slots)]] >= needed)
            --m_QueueSize;
        m_MinQueue[wrap(m_QueueHead + m_QueueSize, c_Slots)] = m_NeededAt;
        ++m_QueueSize;
        m_NeededAt = wrap(m_NeededAt + 1, c_Slots);
        // One slot more than the window: the one written next has just left it.
        if (m_MinQueue[m_QueueHead] == m_NeededAt) {
            m_QueueHead = wrap(m_QueueHead + 1, c_Slots);
            --m_QueueSize;
        }
        const float held = m_Needed[m_MinQueue[m_QueueHead]];

        // Smoothed over the look-ahead: the average of minima that all cover
        // the frame now leaving the delay is no more than that frame needs.
        m_HeldSum += static_cast<double>(held) - m_Held[m_DelayAt];
        m_Held[m_DelayAt] = held;
        const auto smoothed = static_cast<float>(m_HeldSum / c_LookAheadFrames);
        m_Gain = std::min(smoothed, m_Gain + (1.0f - m_Gain) * m_Release);

        float* delayed = m_Delay.data() + 2 * m_DelayAt;
        const float left = delayed[0], right = delayed[1];
        delayed[0] = std::isfinite(frame[0]) ? frame[0] : 0.0f;
        delayed[1] = std::isfinite(frame[1]) ? frame[1] : 0.0f;
        m_DelayAt = wrap(m_DelayAt + 1, c_LookAheadFrames);
        frame[0] = left * m_Gain;
        frame[1] = right * m_Gain;
    }
}

}  // namespace platform

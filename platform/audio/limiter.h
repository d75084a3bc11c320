// A look-ahead peak limiter for the master output, so that nothing the mix
// sums up ever clips.
//
// Each stereo frame is delayed by c_LookAheadFrames (1.5 ms). The gain a
// frame needs to stay under the ceiling is held as a minimum over the look-
// ahead and smoothed by a moving average of the same length, so the gain has
// fully come down by the time the loud frame leaves the delay, and it never
// jumps; it then recovers towards 1 with a release of c_ReleaseSeconds. Both
// channels share one gain, so the stereo image holds.
//
// The ceiling sits below full scale with room for what lies between samples:
// the mix's true peak (measured 4 times oversampled) stays at or under
// -1 dBTP. Below the ceiling the limiter only delays.
//
// Fixed-size state, no allocation.
#pragma once

#include <array>
#include <cstddef>

namespace platform {

class Limiter {
public:
    static constexpr int c_LookAheadFrames = 72;
    static constexpr float c_CeilingDb = -2.0f;
    static constexpr float c_ReleaseSeconds = 0.08f;

    explicit Limiter(int sampleRate = 48000);

    // Limits interleaved stereo frames in place (delayed by the look-ahead).
    void Process(float* stereo, int frames);

    // The gain applied to the last frame processed, 1 when nothing is limited.
    float Gain() const { return m_Gain; }
    float Ceiling() const { return m_Ceiling; }

private:
    static constexpr std::size_t c_Window = c_LookAheadFrames + 1;
    static constexpr std::size_t c_Slots = c_Window + 1;

    float m_Ceiling;
    float m_Release;  // per frame, towards 1
    float m_Gain = 1.0f;

    // The delay line, interleaved.
    std::array<float, 2 * c_LookAheadFrames> m_Delay{};
    std::size_t m_DelayAt = 0;

    // Needed gains of the look-ahead window, with a monotonic queue of their
    // positions for the running minimum.
    std::array<float, c_Slots> m_Needed{};
    std::array<std::size_t, c_Slots> m_MinQueue{};
    std::size_t m_QueueHead = 0, m_QueueSize = 0;
    std::size_t m_NeededAt = 0;  // the slot of the next frame's gain

    // The moving average of the held minimum, in the delay line's slots.
    std::array<float, c_LookAheadFrames> m_Held{};
    double m_HeldSum = c_LookAheadFrames;
};

}  // namespace platform

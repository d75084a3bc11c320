/*
 * Computes the coefficients of a two-pole filter when its settings change and runs them over both
 * channels, keeping each channel's state between blocks.
 */
#include "platform/audio/low_pass_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

void LowPassFilter::SetCutoff(float cutoffHz, int sampleRate) {
    if (!std::isfinite(cutoffHz)) cutoffHz = c_OpenCutoffHz;
    cutoffHz = std::max(cutoffHz, c_MinCutoffHz);
    if (cutoffHz == m_CutoffHz && sampleRate == m_SampleRate) return;
    m_CutoffHz = cutoffHz;
    m_SampleRate = sampleRate;

    // At 48000 Hz the second limit is 21600 Hz, so a cutoff of 21600 bypasses although it is below
    // the open cutoff.
    const bool bypass = cutoffHz >= c_OpenCutoffHz || cutoffHz >= 0.45f * static_cast<float>(sampleRate);
    if (bypass) {
        m_Bypassed = true;
        Reset();
        return;
    }
    if (m_Bypassed) Reset();
    m_Bypassed = false;

    const double w0 = 2.0 * std::numbers::pi * cutoffHz / sampleRate;
    const double cosW = std::cos(w0);
    const double alpha = std::sin(w0) / std::numbers::sqrt2;  // sin(w0) / 2Q with Q = 1/sqrt(2)
    const double a0 = 1.0 + alpha;
    // Dividing by a0 here spares Process a division per sample. The coefficients give a constant
    // signal a gain of 1.
    m_B0 = static_cast<float>((1.0 - cosW) / 2.0 / a0);
    m_B1 = static_cast<float>((1.0 - cosW) / a0);
    m_B2 = m_B0;
    m_A1 = static_cast<float>(-2.0 * cosW / a0);
    m_A2 = static_cast<float>((1.0 - alpha) / a0);
}

void LowPassFilter::Process(float* stereo, int frames) {
    if (m_Bypassed) return;
    for (int ch = 0; ch < 2; ++ch) {
        float z1 = m_Z1[ch];
        float z2 = m_Z2[ch];
        for (int i = 0; i < frames; ++i) {
            float& s = stereo[2 * i + ch];
            const float x = s;
            const float y = m_B0 * x + z1;
            // Needs the old z2, so it must run before the next line overwrites it.
            z1 = m_B1 * x - m_A1 * y + z2;
            z2 = m_B2 * x - m_A2 * y;
            s = y;
        }
        m_Z1[ch] = z1;
        m_Z2[ch] = z2;
    }
}

void LowPassFilter::Reset() {
    m_Z1[0] = m_Z1[1] = 0;
    m_Z2[0] = m_Z2[1] = 0;
}

}  // namespace platform

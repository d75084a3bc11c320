// A stereo low-pass filter for mixer groups: a second-order Butterworth
// section (12 dB per octave above the cutoff).
//
// A cutoff at or above c_OpenCutoffHz, or close to the Nyquist frequency,
// bypasses the filter entirely, so an unfiltered group costs nothing and
// colours nothing. Coefficients are recomputed only when the cutoff changes.
#pragma once

namespace platform {

class LowPassFilter {
public:
    static constexpr float c_OpenCutoffHz = 22000.0f;
    static constexpr float c_MinCutoffHz = 10.0f;

    void SetCutoff(float cutoffHz, int sampleRate);
    bool Bypassed() const { return m_Bypassed; }
    // Filters interleaved stereo frames in place.
    void Process(float* stereo, int frames);
    void Reset();

private:
    float m_CutoffHz = c_OpenCutoffHz;
    int m_SampleRate = 0;
    bool m_Bypassed = true;
    float m_B0 = 1, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
    // Transposed direct form II state, per channel.
    float m_Z1[2] = {0, 0};
    float m_Z2[2] = {0, 0};
};

}  // namespace platform

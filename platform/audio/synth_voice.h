// One note of a SynthInstrument: oscillators (band-limited saw and square,
// triangle, sine, noise, with a unison spread and a second oscillator), a
// pitch envelope, a state-variable filter swept by its own envelope, an ADSR
// amplifier and a soft saturation. Fixed state, no allocation; the sequencer
// keeps a pool of them.
#pragma once

#include <cstdint>

#include "platform/audio/music_score.h"

namespace platform {

class SynthVoice {
public:
    bool Active() const { return m_Instrument != nullptr; }
    // Frames since the note began, for choosing which voice to take when all sound.
    std::uint64_t Age() const { return m_Age; }
    int Deck() const { return m_Deck; }
    int Layer() const { return m_Layer; }

    void Start(const SynthInstrument& instrument, int note, float velocity, int lengthFrames, int deck,
               int layer, int sampleRate, std::uint32_t noiseSeed);
    // Lets go of the note now (its release follows); `quick` shortens the release to a few ms.
    void Release(bool quick);

    // Adds `frames` frames into `stereo` and `reverb` (the send), with the
    // layer's gain ramping from `gainFrom` to `gainTo` across them.
    void Render(float* stereo, float* reverb, int frames, float gainFrom, float gainTo);

private:
    float Oscillator(SynthInstrument::Wave wave, double& phase, double increment);
    float NextNoise();

    const SynthInstrument* m_Instrument = nullptr;
    int m_Deck = 0;
    int m_Layer = 0;
    int m_SampleRate = 48000;
    std::uint64_t m_Age = 0;
    int m_FramesToRelease = 0;  // until the note ends
    float m_Velocity = 1.0f;
    double m_BaseIncrement = 0.0;  // cycles a frame at the note's pitch
    double m_Phase[4] = {0, 0, 0, 0};
    double m_Phase2 = 0.0;
    double m_Spread[4] = {1, 1, 1, 1};  // unison ratios
    float m_KeyRatio = 1.0f;            // the note's pitch over C4's, for key tracking
    std::uint32_t m_Noise = 1;

    enum class Stage { Attack, Decay, Sustain, Release };
    Stage m_Stage = Stage::Attack;
    float m_Env = 0.0f;
    float m_ReleaseStep = 0.0f;  // multiplier a frame while releasing
    float m_Time = 0.0f;         // seconds since the start

    // The filter (trapezoidal state variable), its coefficients renewed every few frames.
    float m_Ic1 = 0, m_Ic2 = 0;
    float m_A1 = 0, m_A2 = 0, m_A3 = 0, m_K = 2;
    int m_FilterCountdown = 0;
    double m_Pitch = 1.0;  // the pitch envelope's ratio
    double m_Increment2 = 0.0;
    float m_PanLeft = 0.7071f, m_PanRight = 0.7071f;
};

}  // namespace platform

/*
 * Renders one note as stereo samples added to the caller's buffers. Start sets the note's pitch,
 * pan, envelope and noise state; Render then runs oscillators, noise, filter, saturation and
 * amplitude envelope frame by frame, moving the pitch envelope and the filter only every 16
 * frames. A non-null m_Instrument marks the voice as sounding: Render clears it once the note has
 * died away. Only the instrument's address is kept, so the instrument must outlive the note.
 */
#include "platform/audio/synth_voice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

constexpr int c_ControlFrames = 16;  // the filter and the pitch envelope move this often
constexpr float c_Silent = 1e-4f;

// The step of a band-limited saw or square at a wrap (polyBLEP).
float Blep(double t, double dt) {
    // Just after the wrap the correction climbs from -1 to 0 within one step; just before it, from
    // 0 to 1. At t = 0 a saw of -1 minus this -1 gives 0, the middle of the jump.
    if (t < dt) {
        t /= dt;
        return static_cast<float>(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return static_cast<float>(t * t + t + t + 1.0);
    }
    return 0.0f;
}

double Ratio(double semitones) {
    return std::exp2(semitones / 12.0);
}

}  // namespace

void SynthVoice::Start(const SynthInstrument& instrument, int note, float velocity, int lengthFrames,
                       int deck, int layer, int sampleRate, std::uint32_t noiseSeed) {
    m_Instrument = &instrument;
    m_Deck = deck;
    m_Layer = layer;
    m_SampleRate = sampleRate;
    m_Age = 0;
    m_FramesToRelease = std::max(lengthFrames, 1);
    m_Velocity = velocity;
    // MIDI 69 is A4 at 440 Hz. Note 60 at 48000 Hz gives 261.6 / 48000, about 0.00545 cycles a
    // frame.
    m_BaseIncrement = 440.0 * Ratio(note - 69) / sampleRate;
    m_KeyRatio = static_cast<float>(Ratio(note - 60));
    for (int u = 0; u < 4; ++u) {
        // Spread evenly over the detune, the middle one (or pair) near the note.
        const double offset = instrument.unison > 1 ? (u / (instrument.unison - 1.0) - 0.5) : 0.0;
        // Cents over 100 are semitones: three oscillators with a detune of 20 sit at -10, 0 and
        // +10 cents. Entries beyond the unison count are filled too, but Render does not read
        // them.
        m_Spread[u] = Ratio(offset * instrument.detuneCents / 100.0);
        m_Phase[u] = u * 0.23;  // unison voices start apart, so they do not sum to a spike
    }
    m_Phase2 = 0.0;
    // The xorshift in NextNoise would stay at zero for good, so the low bit is forced on.
    m_Noise = noiseSeed | 1u;
    m_Stage = instrument.attackSeconds > 0.0f ? Stage::Attack : Stage::Decay;
    m_Env = m_Stage == Stage::Attack ? 0.0f : 1.0f;
    m_Time = 0.0f;
    m_Ic1 = m_Ic2 = 0.0f;
    // Makes the first frame renew the pitch and the filter coefficients, so nothing computed for
    // the voice's previous note is used.
    m_FilterCountdown = 0;
    // Maps -1..1 to a quarter turn, so the squares of both gains add up to 1; the centre gives
    // 0.707 on each side.
    const float angle = (instrument.pan + 1.0f) * std::numbers::pi_v<float> / 4.0f;
    m_PanLeft = std::cos(angle);
    m_PanRight = std::sin(angle);
}

void SynthVoice::Release(bool quick) {
    if (!m_Instrument) return;
    const float seconds = quick ? 0.005f : m_Instrument->releaseSeconds;
    m_Stage = Stage::Release;
    // The level falls to e^-4, about 2%, in the given time, and from full level to c_Silent in
    // about 2.3 times that: some 11.5 ms for a quick release. It starts from whatever level the
    // envelope has reached, so there is no jump.
    m_ReleaseStep = std::exp(-4.0f / (seconds * static_cast<float>(m_SampleRate)));
    m_FramesToRelease = 0;
}

float SynthVoice::NextNoise() {
    m_Noise ^= m_Noise << 13;
    m_Noise ^= m_Noise >> 17;
    m_Noise ^= m_Noise << 5;
    return static_cast<float>(m_Noise) * (2.0f / 4294967296.0f) - 1.0f;
}

float SynthVoice::Oscillator(SynthInstrument::Wave wave, double& phase, double increment) {
    using Wave = SynthInstrument::Wave;
    const double t = phase;
    phase += increment;
    // Taking off the floor, not just 1, keeps the phase in range even when the increment exceeds a
    // whole cycle.
    if (phase >= 1.0) phase -= std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return static_cast<float>(std::sin(2.0 * std::numbers::pi * t));
        case Wave::Triangle:
            return static_cast<float>(t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t);
        case Wave::Saw:
            return static_cast<float>(2.0 * t - 1.0) - Blep(t, increment);
        case Wave::Square: {
            double half = t + 0.5;
            if (half >= 1.0) half -= 1.0;
            // The square jumps up at the wrap and down at half a cycle, so the second correction
            // uses the phase shifted by half and the opposite sign.
            return (t < 0.5 ? 1.0f : -1.0f) + Blep(t, increment) - Blep(half, increment);
        }
        case Wave::Noise:
            return NextNoise();
        case Wave::None:
            break;
    }
    return 0.0f;
}

void SynthVoice::Render(float* stereo, float* reverb, int frames, float gainFrom, float gainTo) {
    if (!m_Instrument) return;
    const SynthInstrument& in = *m_Instrument;
    const auto rate = static_cast<float>(m_SampleRate);
    const float dtSeconds = 1.0f / rate;
    const float attackStep = in.attackSeconds > 0.0f ? 1.0f / (in.attackSeconds * rate) : 1.0f;
    const float decayCoefficient = 1.0f - std::exp(-4.0f / (in.decaySeconds * rate));
    // Frame i gets gainFrom + i steps, so the last frame stops one step short of gainTo and a
    // following block that starts there continues the ramp evenly.
    const float gainStep = (gainTo - gainFrom) / static_cast<float>(std::max(frames, 1));
    const float drive = in.drive;
    // Scales the curve so that an input of 1 still comes out as 1 at any drive above 1.
    const float driveNorm = drive > 1.0f ? 1.0f / std::tanh(drive) : 1.0f;
    // Detuned oscillators add up roughly in power, not amplitude, hence the square root: four of
    // them are halved.
    const float unisonNorm = 1.0f / std::sqrt(static_cast<float>(in.unison));

    for (int i = 0; i < frames; ++i) {
        // The countdown lives in the voice, so the 16-frame rhythm carries on across blocks of any
        // size.
        if (--m_FilterCountdown < 0) {
            m_FilterCountdown = c_ControlFrames - 1;
            // With 12 semitones the ratio starts at 2 and is about 1.29 after one
            // pitchDecaySeconds.
            m_Pitch = in.pitchEnvSemitones != 0.0f
                          ? Ratio(in.pitchEnvSemitones * std::exp(-m_Time / in.pitchDecaySeconds))
                          : 1.0;
            if (in.filter != SynthInstrument::Filter::None) {
                float cutoff = in.cutoffHz * std::pow(m_KeyRatio, in.keytrack) +
                               in.filterEnvHz * std::exp(-m_Time / in.filterDecaySeconds);
                // The upper limit keeps the tangent below its pole at half the sample rate; the
                // lower one catches a negative envelope that would pull the cutoff under zero.
                cutoff = std::clamp(cutoff, 20.0f, 0.45f * rate);
                const float g = std::tan(std::numbers::pi_v<float> * cutoff / rate);
                // Damping: 2 at no resonance, 0.1 at 0.95. It must stay above zero for the
                // filter's ringing to die out.
                m_K = 2.0f - 2.0f * in.resonance;
                m_A1 = 1.0f / (1.0f + g * (g + m_K));
                m_A2 = g * m_A1;
                m_A3 = g * m_A2;
            }
            m_Increment2 = m_BaseIncrement * m_Pitch * Ratio(in.semitones2);
        }
        const double increment = m_BaseIncrement * m_Pitch;

        float x = 0.0f;
        if (in.wave != SynthInstrument::Wave::None) {
            for (int u = 0; u < in.unison; ++u)
                x += Oscillator(in.wave, m_Phase[u], increment * m_Spread[u]);
            x *= unisonNorm;
        }
        if (in.wave2 != SynthInstrument::Wave::None)
            x += in.level2 * Oscillator(in.wave2, m_Phase2, m_Increment2);
        if (in.noise > 0.0f) x = x * (1.0f - in.noise) + in.noise * NextNoise();

        if (in.filter != SynthInstrument::Filter::None) {
            // v1 is the band-pass output and v2 the low-pass; the high-pass is what remains of the
            // input. m_Ic1 and m_Ic2 are the filter's memory from one frame to the next.
            const float v3 = x - m_Ic2;
            const float v1 = m_A1 * m_Ic1 + m_A2 * v3;
            const float v2 = m_Ic2 + m_A2 * m_Ic1 + m_A3 * v3;
            m_Ic1 = 2.0f * v1 - m_Ic1;
            m_Ic2 = 2.0f * v2 - m_Ic2;
            x = in.filter == SynthInstrument::Filter::LowPass    ? v2
                : in.filter == SynthInstrument::Filter::BandPass ? v1
                                                                 : x - m_K * v1 - v2;
        }
        if (drive > 1.0f) x = std::tanh(drive * x) * driveNorm;

        switch (m_Stage) {
            case Stage::Attack:
                m_Env += attackStep;
                if (m_Env >= 1.0f) {
                    m_Env = 1.0f;
                    m_Stage = Stage::Decay;
                }
                break;
            case Stage::Decay:
                // Covers all but about 2% of the way to the sustain level in decaySeconds, then
                // keeps closing in on it until the release.
                m_Env += (in.sustain - m_Env) * decayCoefficient;
                break;
            case Stage::Sustain:
                break;
            case Stage::Release:
                m_Env *= m_ReleaseStep;
                break;
        }
        // Counts the note's length in rendered frames. This frame's envelope is already worked
        // out, so the fall begins with the next one, even if the attack was still rising.
        if (m_Stage != Stage::Release && m_FramesToRelease > 0 && --m_FramesToRelease == 0) Release(false);

        const float y = x * m_Env * m_Velocity * in.gain * (gainFrom + gainStep * static_cast<float>(i));
        const float left = y * m_PanLeft, right = y * m_PanRight;
        stereo[2 * i] += left;
        stereo[2 * i + 1] += right;
        reverb[2 * i] += left * in.reverb;
        reverb[2 * i + 1] += right * in.reverb;
        m_Time += dtSeconds;
        ++m_Age;

        // A note that has died away frees the voice, released or not.
        const bool decayedAway = m_Stage == Stage::Decay && in.sustain <= 0.0f && m_Env < c_Silent;
        if ((m_Stage == Stage::Release && m_Env < c_Silent) || decayedAway) {
            m_Instrument = nullptr;
            return;
        }
    }
}

}  // namespace platform

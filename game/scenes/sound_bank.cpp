/*
 * Synthesises the game's sounds sample by sample and keeps the finished clips for lookup by kind
 * or by name. A generator starts from a buffer, mixes layers into it with the Add functions or its
 * own loop, and passes it to Finish, which scales it and makes the clip. Noise is seeded from the
 * clip's name, so a clip comes out the same on every run, and renaming a noisy one changes its
 * sound. Build runs the generators once, on the first Get; the slot indices it computes must agree
 * with those of the accessors.
 */
#include "game/scenes/sound_bank.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

using platform::AudioClip;
using platform::AudioClipPtr;

namespace {

constexpr float c_Rate = static_cast<float>(SoundBank::c_SampleRate);
constexpr float c_TwoPi = 2.0f * std::numbers::pi_v<float>;

// --- building blocks ------------------------------------------------------

// xorshift64*: a small generator of our own, so the clips never draw from
// (or disturb) the engine's random stream.
class Noise {
public:
    explicit Noise(std::string_view seedName) {
        std::uint64_t h = 1469598103934665603ull;  // FNV-1a of the clip name
        for (char c : seedName)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        // The lowest bit is forced on because a xorshift state of 0 never changes: shifting and
        // XORing 0 gives 0 again.
        m_State = h | 1;
    }
    // Uniform in [-1, 1).
    float Next() {
        m_State ^= m_State >> 12;
        m_State ^= m_State << 25;
        m_State ^= m_State >> 27;
        const std::uint64_t r = m_State * 2685821657736338717ull;
        // The top 24 bits give 0 to 16777215. Divided by 8388608 and less 1, 0 becomes -1, 8388608
        // becomes 0 and the largest value stays just below 1. A float holds 24 bits exactly, so
        // nothing rounds up to 1.
        return static_cast<float>(r >> 40) / static_cast<float>(1 << 23) - 1.0f;
    }

private:
    std::uint64_t m_State;
};

// Each sample moves the output `z` the fraction `a` of the way to the input. For a positive cutoff
// `a` lies between 0 and 1, so the output never overshoots. `z` carries over between samples, so
// each stream needs a filter of its own.
struct OnePoleLowPass {
    float a;
    float z = 0.0f;
    explicit OnePoleLowPass(float cutoffHz) : a(1.0f - std::exp(-c_TwoPi * cutoffHz / c_Rate)) {}
    float Process(float x) { return z += a * (x - z); }
};

// State-variable filter (trapezoidal); the frequency may change every sample.
struct StateVariableFilter {
    // The damping, 1/q. The band output peaks at a gain of q at the centre frequency, so a q of 5
    // makes a component there five times as strong.
    float k;
    float ic1 = 0.0f, ic2 = 0.0f;
    float low = 0.0f, band = 0.0f, high = 0.0f;
    // A frequency of -1 matches no real request, so the first Process computes the coefficients.
    float hz = -1.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    explicit StateVariableFilter(float q) : k(1.0f / q) {}
    void Process(float x, float newHz) {
        if (newHz != hz) {  // the coefficients only change with the frequency
            hz = newHz;
            // The tangent grows without bound towards half the sample rate, so the frequency is
            // capped at 0.45 of the rate. At a quarter of the rate g is 1; with q at 1, a1, a2 and
            // a3 are then all 1/3.
            const float g = std::tan(std::numbers::pi_v<float> * std::min(hz, 0.45f * c_Rate) / c_Rate);
            a1 = 1.0f / (1.0f + g * (g + k));
            a2 = g * a1;
            a3 = g * a2;
        }
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        // The trapezoidal step: each integrator's state is mirrored about its new output. Both
        // outputs must be worked out from the old states before either state is replaced.
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        low = v2;
        band = v1;
        high = x - k * v1 - v2;
    }
};

// Removes the offset that saturating a lopsided wave leaves behind.
struct DcBlocker {
    // The previous input and output. A steady input gives no difference, so the output shrinks by
    // 0.995 a sample, to about 0.37 after 200 samples, while quick changes pass almost untouched.
    float x1 = 0.0f, y1 = 0.0f;
    float Process(float x) {
        y1 = x - x1 + 0.995f * y1;
        x1 = x;
        return y1;
    }
};

using Samples = std::vector<float>;

Samples Silence(float seconds) {
    return Samples(static_cast<std::size_t>(seconds * c_Rate), 0.0f);
}
// Truncates, so the index can lie just before the requested time. The loops that start here may
// then see a slightly negative t, for which Decay and Bell return 0.
int ToIndex(float seconds) {
    return static_cast<int>(seconds * c_Rate);
}
float TimeOf(std::size_t i) {
    return static_cast<float>(i) / c_Rate;
}

// 0 before the attack, a linear rise over it, then exponential decay.
float Decay(float t, float attack, float tau) {
    // With an attack of 0.002 and a tau of 0.09, the level is 0.5 at 1 ms, 1 at 2 ms and about
    // 0.37 at 92 ms. An attack of 0 skips the ramp, so it is never divided by.
    if (t < 0.0f) return 0.0f;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / tau);
}

// A rise and fall over [0, length]: sin² shape.
float Bell(float t, float length) {
    // Outside its span the result is 0, so callers can shift t and let their loops run on. Inside,
    // a quarter of the length gives 0.5 and the middle gives 1. The length must be above 0.
    if (t < 0.0f || t > length) return 0.0f;
    const float s = std::sin(std::numbers::pi_v<float> * t / length);
    return s * s;
}

// An S-curve with level ends. The clamp lets callers pass more than 1 to hold the final value, as
// the elevator's spin-up does; 0.25 gives about 0.16.
float Smooth(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

// A decaying sine whose frequency glides from `fromHz` to `toHz` (time constant
// `glideTau`), added at `at` seconds.
void AddThump(Samples& s, float at, float fromHz, float toHz, float glideTau, float tau, float amp) {
    // The phase is summed sample by sample because the frequency moves. Computing it as frequency
    // times t would bend the pitch wrongly during the glide.
    float phase = 0.0f;
    for (std::size_t i = static_cast<std::size_t>(std::max(ToIndex(at), 0)); i < s.size(); ++i) {
        const float t = TimeOf(i) - at;
        const float env = Decay(t, 0.002f, tau);
        // The envelope also starts near 0, so the time test keeps the loop from ending during the
        // attack. A tau of 0.09 fades below the limit after about 0.83 s, and the rest of the
        // buffer is skipped.
        if (t > 0.01f && env < 1e-4f) break;
        const float f = toHz + (fromHz - toHz) * std::exp(-t / glideTau);
        phase += c_TwoPi * f / c_Rate;
        s[i] += amp * env * std::sin(phase);
    }
}

// A decaying sine partial.
void AddPartial(Samples& s, float at, float hz, float attack, float tau, float amp, float endAt = 1e9f) {
    // Unlike the thump, this has no cut-off by level: the partial is computed up to `endAt` or the
    // end of the buffer, however faint it has become.
    for (std::size_t i = static_cast<std::size_t>(std::max(ToIndex(at), 0)); i < s.size(); ++i) {
        const float t = TimeOf(i) - at;
        if (t > endAt - at) break;
        float env = Decay(t, attack, tau);
        const float untilEnd = endAt - TimeOf(i);
        // The last 10 ms before `endAt` ramp down in a straight line: 5 ms before the end the
        // level is halved. The default `endAt` is so far off that the ramp never starts.
        if (untilEnd < 0.01f) env *= untilEnd / 0.01f;  // short release, no click
        s[i] += amp * env * std::sin(c_TwoPi * hz * t);
    }
}

// Noise, low-passed and shaped by a decay, added at `at`.
void AddNoiseBurst(Samples& s, Noise& noise, float at, float attack, float tau, float cutoffHz, float amp,
                   bool highPass = false) {
    OnePoleLowPass lp(cutoffHz);
    for (std::size_t i = static_cast<std::size_t>(std::max(ToIndex(at), 0)); i < s.size(); ++i) {
        const float t = TimeOf(i) - at;
        const float env = Decay(t, attack, tau);
        // Stopping here also stops drawing noise. Layers that share one generator therefore depend
        // on each other: a longer tau on one burst changes the random values the next one gets.
        if (t > attack && env < 1e-4f) break;
        const float x = noise.Next();
        const float y = lp.Process(x);
        // The high-passed version is the input less its own low-passed part, so one filter serves
        // both cases and `cutoffHz` is the dividing line in each.
        s[i] += amp * env * (highPass ? x - y : y);
    }
}

// A mechanical click: a very short bright tick and a small resonant ring.
void AddClick(Samples& s, Noise& noise, float at, float ringHz, float amp) {
    // The three layers share the start time and scale with `amp`. The second ring is at 1.51 times
    // the first, not a whole multiple, so the two do not merge into one musical note.
    AddNoiseBurst(s, noise, at, 0.0005f, 0.0015f, 3000.0f, amp, true);
    AddPartial(s, at, ringHz, 0.0005f, 0.008f, 0.6f * amp);
    AddPartial(s, at, ringHz * 1.51f, 0.0005f, 0.005f, 0.3f * amp);
}

// Band-passed noise whose centre frequency follows `hzAt(t)` under a bell envelope.
template <class Fn>
void AddSweep(Samples& s, Noise& noise, float at, float length, float q, float amp, Fn hzAt) {
    StateVariableFilter f(q);
    const auto first = static_cast<std::size_t>(std::max(ToIndex(at), 0));
    for (std::size_t i = first; i < s.size(); ++i) {
        const float t = TimeOf(i) - at;
        if (t > length) break;
        // `hzAt` gets the progress from 0 to 1, not seconds. The centre frequency usually differs
        // at every sample, so the filter recomputes its coefficients each time.
        f.Process(noise.Next(), hzAt(t / length));
        s[i] += amp * Bell(t, length) * f.band;
    }
}

// Scales to `peak`, with a short fade at both ends so nothing clicks
// (loops keep their ends, they must meet).
AudioClipPtr Finish(std::string name, Samples s, float peak, bool loop = false) {
    // A loop fades nowhere, since a fade would be heard as a gap at each pass. Its generator has
    // to make the two ends meet itself.
    if (!loop) {
        const std::size_t fadeIn = std::min<std::size_t>(static_cast<std::size_t>(0.001f * c_Rate), s.size());
        const std::size_t fadeOut =
            std::min<std::size_t>(static_cast<std::size_t>(0.006f * c_Rate), s.size());
        for (std::size_t i = 0; i < fadeIn; ++i)
            s[i] *= static_cast<float>(i) / static_cast<float>(fadeIn);
        // Counts back from the last sample, which gets a factor of 0.
        for (std::size_t i = 0; i < fadeOut; ++i)
            s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fadeOut);
    }
    // The peak is measured after the fades, so they cannot pull the clip below the requested
    // level. Because everything is rescaled here, the layer levels in the generators matter only
    // relative to each other, except where a tanh bends them first.
    float max = 0.0f;
    for (float v : s)
        max = std::max(max, std::abs(v));
    // An all-zero buffer is left alone, as scaling it would divide by 0.
    if (max > 0.0f)
        for (float& v : s)
            v *= peak / max;
    return AudioClip::Create(std::move(name), SoundBank::c_SampleRate, std::move(s));
}

// --- weapons --------------------------------------------------------------

struct GunVoice {
    // Filled by position from the table in Build, so the order of the fields matters. Lengths and
    // taus are in seconds, cutoffs and thump pitches in Hz, amps relative.
    float length;
    float crackAmp, crackTau;
    float bodyAmp, bodyTau, bodyCutoff;
    float thumpFrom, thumpTo, thumpTau, thumpAmp;
    float tailAmp, tailTau, tailCutoff;
};

AudioClipPtr MakeGunShot(std::string name, const GunVoice& v) {
    // Seeded while `name` still holds its text; the name is moved away only at the end. One
    // generator feeds all three bursts, so each gets different noise.
    Noise noise(name);
    Samples s = Silence(v.length);
    AddNoiseBurst(s, noise, 0.0f, 0.0003f, v.crackTau, 4000.0f, v.crackAmp, true);
    AddNoiseBurst(s, noise, 0.0f, 0.001f, v.bodyTau, v.bodyCutoff, v.bodyAmp);
    AddThump(s, 0.0f, v.thumpFrom, v.thumpTo, 0.02f, v.thumpTau, v.thumpAmp);
    // The tail starts 4 ms late and swells over 15 ms, so it follows the crack instead of blurring
    // it.
    AddNoiseBurst(s, noise, 0.004f, 0.015f, v.tailTau, v.tailCutoff, v.tailAmp);
    for (float& x : s)
        x = std::tanh(1.8f * x);  // the muzzle blast saturates
    return Finish(std::move(name), std::move(s), 0.95f);
}

// --- enemy voices ---------------------------------------------------------

struct VoiceShape {
    // An aggregate filled by position. `attack` and `release` are divided by and must be above 0,
    // as must `drive`, whose tanh is a divisor too.
    float length;
    float pitchFrom, pitchTo;  // fundamental, Hz
    float formants[3];         // vowel resonances, Hz
    float breath;              // noise share of the source
    float drive;               // growl (saturation)
    float attack, release;     // seconds
    float tremoloHz, tremoloDepth;
    float subharmonic;  // share of a half-pitch component (roughness)
};

AudioClipPtr MakeVoice(std::string name, const VoiceShape& v) {
    Noise noise(name);
    Samples s = Silence(v.length);
    // Three resonators side by side, one per formant, all fed the same source.
    StateVariableFilter f1(5.0f), f2(6.0f), f3(8.0f);
    OnePoleLowPass breathColour(3000.0f);
    DcBlocker dc;
    float phase = 0.0f;
    float subPhase = 0.0f;
    float jitter = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = TimeOf(i);
        const float u = t / v.length;
        // A random walk with a pull back to 0: each step covers only 0.002 of the way to a new
        // random value, so the pitch drifts slowly instead of buzzing.
        jitter += 0.002f * (noise.Next() - jitter);
        const float vibrato = 1.0f + 0.025f * std::sin(c_TwoPi * 5.5f * t) + 0.6f * jitter;
        const float pitch = (v.pitchFrom + (v.pitchTo - v.pitchFrom) * Smooth(u)) * vibrato;
        phase += pitch / c_Rate;
        // Keeps only the fraction of a cycle, so the sawtooth below stays in [-1, 1) and the sum
        // loses no precision as the clip goes on.
        phase -= std::floor(phase);
        // The half-pitch wave needs its own accumulator. Halving the wrapped `phase` would restart
        // every cycle and give the same pitch again.
        subPhase += 0.5f * pitch / c_Rate;
        subPhase -= std::floor(subPhase);
        const float glottal = 2.0f * phase - 1.0f;
        const float sub = 2.0f * subPhase - 1.0f;
        // `breath` crossfades between the two sources: at 0.25, three quarters of the pitched wave
        // are mixed with a quarter of the doubled, low-passed noise.
        const float source = (1.0f - v.breath) * (glottal + v.subharmonic * sub) +
                             v.breath * breathColour.Process(noise.Next()) * 2.0f;
        f1.Process(source, v.formants[0]);
        f2.Process(source, v.formants[1]);
        f3.Process(source, v.formants[2]);
        float y = f1.band + 0.6f * f2.band + 0.25f * f3.band;
        // Dividing by tanh(drive) keeps an input of 1 at 1 while smaller ones rise: at a drive of
        // 2, 0.5 becomes about 0.79. The blocker comes after the saturation, because that is what
        // creates the offset.
        y = dc.Process(std::tanh(v.drive * y) / std::tanh(v.drive));
        // Rising and falling ramps multiplied. With a length of 1.3 and a release of 0.45, the
        // level at 1.0 s is 0.3 / 0.45, about 0.67.
        float env = std::min(t / v.attack, 1.0f) * std::min((v.length - t) / v.release, 1.0f);
        // The tremolo only takes away: a depth of 0.35 swings the level between 1 and 0.65, and a
        // depth of 0 leaves it alone.
        env *= 1.0f - v.tremoloDepth * 0.5f * (1.0f + std::sin(c_TwoPi * v.tremoloHz * t));
        // Stops a level that rounds to just below 0 from flipping the wave's sign.
        s[i] = y * std::max(env, 0.0f);
    }
    return Finish(std::move(name), std::move(s), 0.9f);
}

// `pitch`, `formant` and `length` multiply a base voice, while `drive` is added and `sub` is used
// as the share itself. A negative `drive` is allowed as long as the sum stays above 0; the lowest
// here is 2.0 - 0.5.
struct KindTraits {
    const char* name;
    float pitch;    // scales the fundamental
    float formant;  // scales the resonances (smaller throat: higher)
    float length;   // scales durations
    float drive;    // added growl
    float sub;
};

void MakeVoices(SoundBank::EnemyKind kind, AudioClipPtr out[SoundBank::c_EnemyVoiceCount]) {
    static constexpr KindTraits c_Traits[SoundBank::c_EnemyKindCount] = {
        {"walker", 1.0f, 1.0f, 1.0f, 0.0f, 0.1f},
        {"runner", 1.6f, 1.25f, 0.7f, -0.5f, 0.0f},
        {"brute", 0.6f, 0.78f, 1.3f, 3.0f, 0.45f},
    };
    // The rows must stand in EnemyKind's order. For the runner, the damage voice lasts 0.32 * 0.7
    // = 0.224 s and falls from 288 to 168 Hz with a drive of 2.5. Attack and release times are not
    // scaled, so a very short kind would have little left between them.
    const KindTraits& k = c_Traits[static_cast<int>(kind)];
    const std::string base = k.name;
    // A drawn-out, wavering groan on "oh".
    VoiceShape idle{1.3f * k.length,
                    95.0f * k.pitch,
                    78.0f * k.pitch,
                    {480.0f * k.formant, 850.0f * k.formant, 2400.0f * k.formant},
                    0.25f,
                    2.0f + k.drive,
                    0.18f,
                    0.45f,
                    3.5f,
                    0.35f,
                    k.sub};
    // A loud, rough roar on "ah", rising then falling.
    VoiceShape attack{0.9f * k.length,
                      150.0f * k.pitch,
                      115.0f * k.pitch,
                      {750.0f * k.formant, 1250.0f * k.formant, 2700.0f * k.formant},
                      0.5f,
                      5.0f + k.drive,
                      0.05f,
                      0.3f,
                      9.0f,
                      0.15f,
                      k.sub};
    // A short grunt, pitch knocked downwards.
    VoiceShape damage{0.32f * k.length,
                      180.0f * k.pitch,
                      105.0f * k.pitch,
                      {620.0f * k.formant, 1050.0f * k.formant, 2500.0f * k.formant},
                      0.35f,
                      3.0f + k.drive,
                      0.008f,
                      0.14f,
                      0.0f,
                      0.0f,
                      k.sub};
    // A long groan sinking into a rattle as the body gives out.
    VoiceShape death{1.5f * k.length,
                     140.0f * k.pitch,
                     50.0f * k.pitch,
                     {560.0f * k.formant, 950.0f * k.formant, 2350.0f * k.formant},
                     0.45f,
                     4.0f + k.drive,
                     0.02f,
                     0.6f,
                     7.0f,
                     0.35f,
                     k.sub + 0.2f};
    // The positions have to match the EnemyVoice values, since Voice looks clips up by them. The
    // joined name, such as "walker_idle", also seeds the noise, which keeps the kinds' clips
    // apart.
    out[0] = MakeVoice(base + "_idle", idle);
    out[1] = MakeVoice(base + "_attack", attack);
    out[2] = MakeVoice(base + "_damage", damage);
    out[3] = MakeVoice(base + "_death", death);
}

// --- elevator and door ----------------------------------------------------

constexpr float c_HumHz = 60.0f;
// Changing this length or c_HumHz must keep their product a whole number, or the loop clicks at
// its seam.
constexpr float c_RunLength = 3.0f;  // 180 hum cycles: the loop closes on a whole cycle

// Takes radians. The partials are whole multiples of the phase, so the wave repeats after each
// full turn, which the run loop relies on to close.
float Hum(float phase) {
    return std::sin(phase) + 0.5f * std::sin(2.0f * phase) + 0.25f * std::sin(3.0f * phase) +
           0.05f * std::sin(8.0f * phase);
}

AudioClipPtr MakeElevatorStart() {
    const std::string name = "elevator_start";
    Noise noise(name);
    Samples s = Silence(1.2f);
    AddThump(s, 0.0f, 90.0f, 55.0f, 0.05f, 0.09f, 0.8f);  // brake released
    AddNoiseBurst(s, noise, 0.0f, 0.001f, 0.04f, 800.0f, 0.5f);
    AddClick(s, noise, 0.02f, 1300.0f, 0.4f);
    float phase = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float u = TimeOf(i) / 1.2f;
        // The pitch climbs from 35 Hz and reaches c_HumHz at 1.08 s, then holds, so the clip ends
        // on the run loop's pitch. The level settles slightly earlier, at 1.02 s.
        const float hz = 35.0f + (c_HumHz - 35.0f) * Smooth(u / 0.9f);  // the motor spins up
        phase += c_TwoPi * hz / c_Rate;
        s[i] += 0.35f * Smooth(u / 0.85f) * Hum(phase);
    }
    return Finish(name, std::move(s), 0.7f);
}

AudioClipPtr MakeElevatorRun() {
    const std::string name = "elevator_run";
    Noise noise(name);
    const std::size_t n = static_cast<std::size_t>(c_RunLength * c_Rate);
    const std::size_t fade = static_cast<std::size_t>(0.25f * c_Rate);
    // Wind in the shaft: filtered noise, made longer than the loop and folded
    // back over its start so that the end runs on into the beginning.
    Samples wind(n + fade);
    // Two equal filters in a row cut the highs twice as steeply as one. They also take away most
    // of the level, hence the factor of 6 in the mix.
    OnePoleLowPass lp1(350.0f), lp2(350.0f);
    for (float& w : wind)
        w = lp2.Process(lp1.Process(noise.Next()));
    Samples s(n);
    for (std::size_t i = 0; i < n; ++i) {
        float w = wind[i];
        if (i < fade) {
            const float x = static_cast<float>(i) / static_cast<float>(fade);
            // The first sample is wind[n], which is what follows wind[n - 1] at the end of the
            // loop, so the seam is seamless. The weights' squares add up to 1, which keeps the
            // loudness of unrelated noise even: a quarter of the way in they are 0.5 and about
            // 0.87.
            w = std::sqrt(x) * wind[i] + std::sqrt(1.0f - x) * wind[n + i];
        }
        const float t = TimeOf(i);
        const float sway = 1.0f + 0.12f * std::sin(c_TwoPi * t / c_RunLength);  // one cycle per loop
        // The hum is not folded: it closes by itself after its whole cycles, and so does the sway.
        s[i] = 0.35f * sway * Hum(c_TwoPi * c_HumHz * t) + 6.0f * w;
    }
    return Finish(name, std::move(s), 0.7f, true);
}

AudioClipPtr MakeElevatorEnd() {
    const std::string name = "elevator_end";
    Noise noise(name);
    Samples s = Silence(2.0f);
    float phase = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float u = TimeOf(i) / 0.5f;  // the motor winds down over half a second
        if (u >= 1.0f) break;
        // Falls from 60 to 30 Hz while the level goes to 0, so leaving the loop at u = 1 cuts
        // nothing audible.
        const float hz = c_HumHz - 30.0f * Smooth(u);
        phase += c_TwoPi * hz / c_Rate;
        s[i] += 0.35f * (1.0f - Smooth(u)) * Hum(phase);
    }
    AddThump(s, 0.45f, 80.0f, 50.0f, 0.04f, 0.08f, 0.5f);  // brake
    // Ding-dong: two bell strokes, E6 then C6, with bell-like partials.
    for (auto [at, hz] : {std::pair{0.5f, 1318.5f}, {0.95f, 1046.5f}}) {
        // The bells still ring when the clip ends: the first is at about 0.12 of its start level,
        // the second at 0.22. The short fade in Finish closes them without a click.
        AddPartial(s, at, hz, 0.002f, 0.7f, 0.5f);
        AddPartial(s, at, hz * 2.0f, 0.002f, 0.35f, 0.18f);
        // A ratio of 2.76 fits no harmonic, which gives the strike its metallic colour; it dies
        // away sooner than the fundamental.
        AddPartial(s, at, hz * 2.76f, 0.002f, 0.2f, 0.1f);
        AddPartial(s, at, hz * 0.5f, 0.004f, 0.5f, 0.12f);
    }
    return Finish(name, std::move(s), 0.7f);
}

AudioClipPtr MakeDoorOpen() {
    const std::string name = "door_open";
    Noise noise(name);
    Samples s = Silence(1.6f);
    AddClick(s, noise, 0.0f, 900.0f, 0.7f);  // latch
    OnePoleLowPass lp(600.0f);
    float phase = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The motor starts 50 ms after the latch. Its bell runs to 1.30 s, so it has just fallen
        // silent when the stop thumps at 1.32 s.
        const float t = TimeOf(i) - 0.05f;
        const float env = Bell(t, 1.25f);
        phase += c_TwoPi * (110.0f + 25.0f * env) / c_Rate;  // the door motor's whir
        s[i] += env * (0.25f * Hum(phase) + 1.6f * lp.Process(noise.Next()));
    }
    AddThump(s, 1.32f, 110.0f, 60.0f, 0.03f, 0.07f, 0.6f);  // the door reaches its stop
    AddNoiseBurst(s, noise, 1.32f, 0.001f, 0.03f, 1200.0f, 0.3f);
    return Finish(name, std::move(s), 0.75f);
}

// --- interface --------------------------------------------------------------

AudioClipPtr MakeShowSwoosh() {
    const std::string name = "ui_show";
    Noise noise(name);
    Samples s = Silence(0.4f);
    // Rises from 400 to 4000 Hz in equal steps of pitch, not of Hz: halfway it is at about 1265
    // Hz.
    AddSweep(s, noise, 0.0f, 0.38f, 2.0f, 0.8f, [](float u) { return 400.0f * std::pow(10.0f, u); });
    float phase = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = TimeOf(i);
        // A pure tone climbing from 500 to 1500 Hz under the noise, with the same 0.38 s bell, so
        // both layers swell and vanish together.
        phase += c_TwoPi * (500.0f + 1000.0f * Smooth(t / 0.35f)) / c_Rate;
        s[i] += 0.25f * Bell(t, 0.38f) * std::sin(phase);
    }
    return Finish(name, std::move(s), 0.6f);
}

AudioClipPtr MakeSoftClick() {
    const std::string name = "ui_click";
    Noise noise(name);
    Samples s = Silence(0.07f);
    // Both partials and the tick decay within a few milliseconds, so the 70 ms buffer is nearly
    // silent long before its end.
    AddPartial(s, 0.0f, 1800.0f, 0.0008f, 0.007f, 1.0f);
    AddPartial(s, 0.0f, 900.0f, 0.0008f, 0.01f, 0.4f);
    AddNoiseBurst(s, noise, 0.0f, 0.0003f, 0.0012f, 5000.0f, 0.3f);
    return Finish(name, std::move(s), 0.5f);
}

// A brass-like note: harmonics falling off as 1/k, a soft attack, a little vibrato.
void AddBrassNote(Samples& s, float at, float hz, float length, float amp) {
    // `at` must not be negative, as the start index is not clamped here.
    for (std::size_t i = static_cast<std::size_t>(ToIndex(at)); i < s.size(); ++i) {
        const float t = TimeOf(i) - at;
        if (t > length) break;
        // A 15 ms rise, a 40 ms release that reaches 0 at `length`, and a level that settles from
        // 1 towards 0.7, for a firmer start to the note.
        const float env = std::min(t / 0.015f, 1.0f) * std::min((length - t) / 0.04f, 1.0f) *
                          (0.7f + 0.3f * std::exp(-t / 0.08f));
        // Only held notes waver; the 0.11 s ones end before it sets in. At 0.2 s the 5 Hz wave has
        // done exactly one cycle and stands at 0, so it enters without a jump.
        const float vib = t > 0.2f ? 0.004f * std::sin(c_TwoPi * 5.0f * t) : 0.0f;
        float y = 0.0f;
        for (int k = 1; k <= 6; ++k)
            y += std::sin(c_TwoPi * hz * static_cast<float>(k) * t * (1.0f + vib)) / static_cast<float>(k);
        s[i] += amp * env * y;
    }
}

AudioClipPtr MakeFanfare() {
    const std::string name = "ui_fanfare";
    Samples s = Silence(1.5f);
    // C5 E5 G5, then a held C major chord topped by C6.
    const float c5 = 523.25f, e5 = 659.25f, g5 = 783.99f, c6 = 1046.5f;
    // Three notes of 0.11 s start 0.12 s apart, leaving a small gap. The chord begins at 0.36 s
    // and ends at 1.46 s, inside the buffer.
    AddBrassNote(s, 0.0f, c5, 0.11f, 0.5f);
    AddBrassNote(s, 0.12f, e5, 0.11f, 0.5f);
    AddBrassNote(s, 0.24f, g5, 0.11f, 0.5f);
    AddBrassNote(s, 0.36f, c6, 1.1f, 0.5f);
    AddBrassNote(s, 0.36f, g5, 1.1f, 0.25f);
    AddBrassNote(s, 0.36f, e5, 1.1f, 0.25f);
    AddBrassNote(s, 0.36f, c5 / 2.0f, 1.1f, 0.3f);
    // The third short note ends at 0.35 s, so this touches the chord alone. The factor starts at
    // 1, without a step, and sinks towards 0.35.
    for (std::size_t i = static_cast<std::size_t>(ToIndex(0.36f)); i < s.size(); ++i)
        s[i] *= 0.35f + 0.65f * std::exp(-(TimeOf(i) - 0.36f) / 0.6f);  // the chord dies away
    return Finish(name, std::move(s), 0.6f);
}

AudioClipPtr MakeButtonBeep() {
    const std::string name = "ui_button";
    Samples s = Silence(0.15f);
    // A tau of 1 s barely decays in this time, so the tone stays level until `endAt` releases it
    // at 0.11 s. The octave above fades faster and only colours the start.
    AddPartial(s, 0.0f, 1000.0f, 0.003f, 1.0f, 0.8f, 0.11f);
    AddPartial(s, 0.0f, 2000.0f, 0.003f, 0.05f, 0.25f, 0.11f);
    return Finish(name, std::move(s), 0.5f);
}

// --- the chainsaw -----------------------------------------------------------

// A two-stroke engine: a train of firing pulses at `rpm(t)` (0 to 1: idle to
// full), through the exhaust's resonance, with the chain's rattle on top.
template <class Fn>
Samples ChainsawEngine(Noise& noise, std::size_t frames, Fn throttle) {
    Samples s(frames);
    // `noise` belongs to the caller and goes on from where this leaves it, so a layer added
    // afterwards gets fresh values.
    StateVariableFilter exhaust(3.0f), rattle(2.0f);
    DcBlocker dc;
    float phase = 0.0f;
    for (std::size_t i = 0; i < frames; ++i) {
        // The clamp lets callers add up throttle curves without minding the total.
        const float load = std::clamp(throttle(TimeOf(i)), 0.0f, 1.0f);
        const float firing = 40.0f + 110.0f * load;  // pulses a second
        phase += firing / c_Rate;
        // One subtraction is enough, as a step is far below a whole cycle.
        if (phase >= 1.0f) phase -= 1.0f;
        // Each firing is a spike that decays over its cycle: 1 at the start, about 0.01 halfway.
        // The noise roughens it by up to 30 percent.
        const float pulse = std::exp(-phase * 9.0f) * (1.0f + 0.3f * noise.Next());
        exhaust.Process(pulse, 180.0f + 400.0f * load);
        rattle.Process(noise.Next(), 2200.0f + 1500.0f * load);
        const float chain =
            rattle.band * (0.15f + 0.6f * load) * (0.6f + 0.4f * std::sin(c_TwoPi * firing * TimeOf(i)));
        // The tanh keeps the sum within -1 to 1 however hard the resonance rings, and the blocker
        // removes the offset left by pulses that are all positive.
        s[i] = dc.Process(std::tanh(2.0f * (exhaust.low * 1.4f + 0.5f * pulse) + chain));
    }
    return s;
}

template <class Fn>
AudioClipPtr MakeChainsaw(std::string name, float length, Fn throttle) {
    // Seeds from `name` before the last line moves it away.
    Noise noise(name);
    Samples s = ChainsawEngine(noise, static_cast<std::size_t>(length * c_Rate), throttle);
    return Finish(std::move(name), std::move(s), 0.8f);
}

// The chain biting: full throttle, and the grind of teeth through flesh.
AudioClipPtr MakeChainsawCut() {
    const std::string name = "shot_chainsaw";
    Noise noise(name);
    // The throttle swells from 0.7 to 1 at the middle of the half second and back, so the pulses
    // run from 117 to 150 a second.
    Samples s = ChainsawEngine(noise, static_cast<std::size_t>(0.5f * c_Rate),
                               [](float t) { return 0.7f + 0.3f * Bell(t, 0.5f); });
    // The grind's centre goes from 1500 up to 4000 Hz and back. The curve gets progress from 0 to
    // 1, hence the bell's length of 1.
    AddSweep(s, noise, 0.03f, 0.4f, 1.5f, 0.9f, [](float u) { return 1500.0f + 2500.0f * Bell(u, 1.0f); });
    AddThump(s, 0.04f, 140.0f, 70.0f, 0.02f, 0.06f, 0.5f);
    return Finish(name, std::move(s), 0.9f);
}

// The loop closes where the engine's idle has done a whole number of pulses;
// the rattle's noise is folded over the seam.
AudioClipPtr MakeChainsawIdle() {
    const std::string name = "chainsaw_idle";
    Noise noise(name);
    const std::size_t n = static_cast<std::size_t>(2.0f * c_Rate);  // 80 pulses at 40 a second
    const std::size_t fade = static_cast<std::size_t>(0.2f * c_Rate);
    // The throttle must stay constant here. A steady 40 pulses a second makes engine[i] and
    // engine[n + i] fall at the same point of a pulse, so the fold blends matching pulses.
    const Samples engine = ChainsawEngine(noise, n + fade, [](float) { return 0.0f; });
    Samples s(n);
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = engine[i];
        if (i < fade) {
            const float x = static_cast<float>(i) / static_cast<float>(fade);
            s[i] = std::sqrt(x) * engine[i] + std::sqrt(1.0f - x) * engine[n + i];
        }
    }
    return Finish(name, std::move(s), 0.7f, true);
}

// --- more of the weapons ---------------------------------------------------

// A reload or a readying as a list of mechanical events: clicks, slides
// (band-passed noise sweeping from one pitch to another) and thumps.
struct Mechanism {
    // The kind decides what `a` and `b` mean, as noted beside them. A slide has no level of its
    // own: MakeMechanism plays them all at 0.35.
    enum class Kind { Click, Slide, Thump, Tinkle };
    Kind kind;
    float at;
    float a, b;  // click: ring Hz and level; slide: from and to Hz; thump: Hz and level; tinkle: Hz and level
    float length;  // slides only
};

AudioClipPtr MakeMechanism(std::string name, float length, std::initializer_list<Mechanism> parts,
                           float peak = 0.85f) {
    Noise noise(name);
    Samples s = Silence(length);
    // Events are placed by `at`, not by their position in the list. Reordering clicks and slides
    // still changes their noise, since they draw from one generator in turn.
    for (const Mechanism& m : parts) {
        switch (m.kind) {
            case Mechanism::Kind::Click:
                AddClick(s, noise, m.at, m.a, m.b);
                break;
            case Mechanism::Kind::Slide: {
                const float from = m.a, to = m.b;
                AddSweep(s, noise, m.at, m.length, 3.0f, 0.35f,
                         [from, to](float u) { return from + (to - from) * u; });
                break;
            }
            case Mechanism::Kind::Thump:
                // The pitch drops to 0.6 of its start within a few hundredths of a second: 480 Hz
                // falls towards 288 Hz.
                AddThump(s, m.at, m.a, m.a * 0.6f, 0.01f, 0.025f, m.b);
                break;
            // Levels are shared out among the rings: a 0.6 tinkle at 3100 Hz puts 0.3 on 3100,
            // 0.18 on 7192 and 0.12 on about 11997 Hz.
            case Mechanism::Kind::Tinkle:
                // A brass case on the floor: a few bright inharmonic rings.
                for (auto [ratio, share] : {std::pair{1.0f, 0.5f}, {2.32f, 0.3f}, {3.87f, 0.2f}})
                    AddPartial(s, m.at, m.a * ratio, 0.0005f, 0.05f, m.b * share);
                break;
        }
    }
    return Finish(std::move(name), std::move(s), peak);
}

using MK = Mechanism::Kind;

void MakeReloads(std::array<AudioClipPtr, SoundBank::c_WeaponStyleCount>& out) {
    using S = SoundBank::WeaponStyle;
    // Gives the slot of a style, so the clips can be listed in any order. Every style needs an
    // assignment here, or its slot stays empty.
    const auto at = [&out](S style) -> AudioClipPtr& { return out[static_cast<std::size_t>(style)]; };
    // Magazine out, in, the slide let go.
    at(S::Handgun) = MakeMechanism("reload_handgun", 0.8f,
                                   {{MK::Click, 0.04f, 2400, 0.8f, 0},
                                    {MK::Slide, 0.10f, 1200, 1800, 0.18f},
                                    {MK::Click, 0.40f, 1600, 1.0f, 0},
                                    {MK::Thump, 0.40f, 480, 0.5f, 0},
                                    {MK::Click, 0.62f, 2800, 0.9f, 0},
                                    {MK::Thump, 0.62f, 380, 0.35f, 0}});
    // A long magazine, then the charging handle back and forward.
    at(S::AssaultRifle) = MakeMechanism("reload_assault_rifle", 1.1f,
                                        {{MK::Click, 0.05f, 2000, 0.8f, 0},
                                         {MK::Slide, 0.10f, 900, 1400, 0.25f},
                                         {MK::Click, 0.42f, 1300, 1.0f, 0},
                                         {MK::Thump, 0.42f, 420, 0.6f, 0},
                                         {MK::Slide, 0.70f, 1600, 2600, 0.12f},
                                         {MK::Click, 0.83f, 3000, 0.7f, 0},
                                         {MK::Click, 0.95f, 2200, 1.0f, 0},
                                         {MK::Thump, 0.95f, 350, 0.4f, 0}});
    // One shell pushed into the tube.
    at(S::Shotgun) = MakeMechanism("reload_shotgun_shell", 0.32f,
                                   {{MK::Slide, 0.0f, 700, 1100, 0.09f},
                                    {MK::Click, 0.10f, 1400, 0.9f, 0},
                                    {MK::Thump, 0.10f, 300, 0.55f, 0},
                                    {MK::Click, 0.16f, 2600, 0.35f, 0}});
    // The chainsaw has no magazine: the throttle blipped twice.
    at(S::Blade) = MakeChainsaw("reload_chainsaw", 0.9f, [](float t) {
        // The two blips do not overlap: the first peaks at 1.0 at 0.2 s, the second at 0.87 at
        // 0.625 s, and between them the throttle rests at 0.35.
        return 0.35f + 0.65f * (Bell(t - 0.05f, 0.3f) + 0.8f * Bell(t - 0.45f, 0.35f));
    });
    // A quick magazine and the bolt slapped home.
    at(S::Smg) = MakeMechanism("reload_smg", 0.65f,
                               {{MK::Click, 0.03f, 3000, 0.7f, 0},
                                {MK::Slide, 0.07f, 1500, 2200, 0.12f},
                                {MK::Click, 0.28f, 2100, 1.0f, 0},
                                {MK::Thump, 0.28f, 520, 0.45f, 0},
                                {MK::Slide, 0.40f, 2200, 3200, 0.06f},
                                {MK::Click, 0.50f, 3400, 1.0f, 0},
                                {MK::Thump, 0.50f, 450, 0.4f, 0}});
    // The cylinder swung out, the cases dropped, new rounds in, the cylinder shut.
    at(S::Magnum) = MakeMechanism("reload_magnum", 1.3f,
                                  {{MK::Click, 0.05f, 1800, 0.9f, 0},
                                   {MK::Slide, 0.08f, 800, 500, 0.12f},
                                   {MK::Tinkle, 0.28f, 3100, 0.6f, 0},
                                   {MK::Tinkle, 0.31f, 3350, 0.5f, 0},
                                   {MK::Tinkle, 0.36f, 2900, 0.45f, 0},
                                   {MK::Slide, 0.55f, 1000, 1300, 0.3f},
                                   {MK::Click, 1.0f, 1500, 1.0f, 0},
                                   {MK::Thump, 1.0f, 330, 0.6f, 0},
                                   {MK::Click, 1.12f, 2700, 0.5f, 0}});
}

void MakeReadies(std::array<AudioClipPtr, SoundBank::c_WeaponStyleCount>& out) {
    using S = SoundBank::WeaponStyle;
    // The same slot lookup as for the reloads. The array arrives still holding the reload clips,
    // so each style must be overwritten.
    const auto at = [&out](S style) -> AudioClipPtr& { return out[static_cast<std::size_t>(style)]; };
    // The slide ends at 0.12 s and the click follows at 0.13 s, so the click sounds like the end
    // of the travel. A click and a thump at one time are heard as a single heavier impact.
    at(S::Handgun) = MakeMechanism("ready_handgun", 0.45f,
                                   {{MK::Slide, 0.0f, 1800, 3000, 0.12f},
                                    {MK::Click, 0.13f, 2600, 0.8f, 0},
                                    {MK::Click, 0.24f, 1900, 1.0f, 0},
                                    {MK::Thump, 0.24f, 360, 0.45f, 0}});
    at(S::AssaultRifle) = MakeMechanism("ready_assault_rifle", 0.5f,
                                        {{MK::Slide, 0.0f, 1400, 2400, 0.14f},
                                         {MK::Click, 0.15f, 2300, 0.8f, 0},
                                         {MK::Click, 0.28f, 1700, 1.0f, 0},
                                         {MK::Thump, 0.28f, 320, 0.55f, 0}});
    // The pump racked back and forward.
    at(S::Shotgun) = MakeMechanism("ready_shotgun", 0.55f,
                                   {{MK::Slide, 0.0f, 600, 900, 0.12f},
                                    {MK::Click, 0.12f, 1100, 1.0f, 0},
                                    {MK::Thump, 0.12f, 260, 0.7f, 0},
                                    {MK::Slide, 0.2f, 900, 600, 0.12f},
                                    {MK::Click, 0.32f, 1300, 1.0f, 0},
                                    {MK::Thump, 0.32f, 280, 0.7f, 0}});
    // The engine caught and revved.
    at(S::Blade) =
        MakeChainsaw("ready_chainsaw", 0.7f, [](float t) { return 0.3f + 0.7f * Bell(t - 0.1f, 0.5f); });
    at(S::Smg) = MakeMechanism("ready_smg", 0.35f,
                               {{MK::Slide, 0.0f, 2200, 3400, 0.08f},
                                {MK::Click, 0.09f, 3200, 0.8f, 0},
                                {MK::Click, 0.18f, 2500, 1.0f, 0},
                                {MK::Thump, 0.18f, 420, 0.4f, 0}});
    // The hammer drawn back: two clicks of the ratchet.
    at(S::Magnum) = MakeMechanism("ready_magnum", 0.4f,
                                  {{MK::Click, 0.05f, 2100, 0.7f, 0},
                                   {MK::Click, 0.2f, 2500, 1.0f, 0},
                                   {MK::Thump, 0.2f, 400, 0.3f, 0}});
}

// --- enemies --------------------------------------------------------------

// Two or three steps a cycle of each kind: a heel's thud and a scuff.
AudioClipPtr MakeFootstep(std::string name, float weight, float brightness) {
    Noise noise(name);
    Samples s = Silence(0.28f);
    // The first value drawn from the name's seed shifts the start pitch by up to 8 percent, so
    // numbered steps of one kind differ slightly.
    const float jitter = 1.0f + 0.08f * noise.Next();
    // Weight lowers the pitch and lengthens the thud. At 1.6 it falls from about 69 to 34 Hz with
    // a tau of 0.056 s; at 0.75 from about 147 to 73 Hz. It must be above 0.
    AddThump(s, 0.0f, 110.0f * jitter / weight, 55.0f / weight, 0.012f, 0.035f * weight, 1.0f);
    AddNoiseBurst(s, noise, 0.002f, 0.004f, 0.03f * weight, 900.0f * brightness, 0.7f);
    AddNoiseBurst(s, noise, 0.05f, 0.02f, 0.05f, 2500.0f * brightness, 0.25f, true);  // the scuff of the sole
    return Finish(std::move(name), std::move(s), 0.8f);
}

// --- doors, beds, the interface --------------------------------------------

AudioClipPtr MakeDoorClose() {
    const std::string name = "door_close";
    Noise noise(name);
    Samples s = Silence(1.4f);
    OnePoleLowPass lp(500.0f);
    float phase = 0.0f;
    // The moment the leaves meet. The motor's bell lasts 0.05 s longer, so the whir has almost,
    // but not wholly, died when the thump lands, and the latch follows 0.08 s later.
    constexpr float c_Travel = 0.9f;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = TimeOf(i);
        const float env = Bell(t, c_Travel + 0.05f);
        phase += c_TwoPi * (120.0f - 20.0f * env) / c_Rate;
        s[i] += env * (0.25f * Hum(phase) + 1.4f * lp.Process(noise.Next()));
    }
    AddThump(s, c_Travel, 95.0f, 45.0f, 0.03f, 0.09f, 0.9f);  // the leaves meet
    AddNoiseBurst(s, noise, c_Travel, 0.001f, 0.04f, 1400.0f, 0.45f);
    AddClick(s, noise, c_Travel + 0.08f, 1100.0f, 0.5f);  // the latch
    return Finish(name, std::move(s), 0.8f);
}

// A loop `seconds` long: `made` gives `n + fade` samples, and the last `fade`
// are folded over the start so that the end runs on into the beginning.
template <class Fn>
AudioClipPtr MakeLoop(std::string name, float seconds, float peak, Fn made) {
    const std::size_t n = static_cast<std::size_t>(seconds * c_Rate);
    // Half a second of overlap, so loops should be longer than that for the fold to finish.
    const std::size_t fade = static_cast<std::size_t>(0.5f * c_Rate);
    const Samples raw = made(n + fade);
    Samples s(n);
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = raw[i];
        if (i < fade) {
            const float x = static_cast<float>(i) / static_cast<float>(fade);
            // At the start this is raw[n], the direct continuation of the last sample, and it
            // moves over to raw[i] by the end of the fold. Steady tones line up only if they make
            // whole cycles in `seconds`.
            s[i] = std::sqrt(x) * raw[i] + std::sqrt(1.0f - x) * raw[n + i];
        }
    }
    return Finish(std::move(name), std::move(s), peak, true);
}

// The car: the lamps' ballast buzzing at twice the mains and the fan's air.
AudioClipPtr MakeCarHum() {
    const std::string name = "bed_car_hum";
    return MakeLoop(name, 4.0f, 0.6f, [&](std::size_t n) {
        Noise noise(name);
        Samples s(n);
        OnePoleLowPass air1(300.0f), air2(300.0f);
        for (std::size_t i = 0; i < n; ++i) {
            const float t = TimeOf(i);
            float buzz = 0.0f;
            // Odd multiples of 100 Hz, falling off with the square of k: 300 Hz has a ninth of the
            // level. In 4 s each makes whole cycles, as does the 50 Hz tone, so they meet at the
            // seam.
            for (int k = 1; k <= 9; k += 2)
                buzz += std::sin(c_TwoPi * 100.0f * static_cast<float>(k) * t) / static_cast<float>(k * k);
            s[i] = 0.5f * std::sin(c_TwoPi * 50.0f * t) + 0.35f * buzz +
                   5.0f * air2.Process(air1.Process(noise.Next()));
        }
        return s;
    });
}

// Outside the doors: air moving through a dark building, rising and falling.
AudioClipPtr MakeCorridorAir() {
    const std::string name = "bed_corridor_air";
    return MakeLoop(name, 8.0f, 0.6f, [&](std::size_t n) {
        Noise noise(name);
        Samples s(n);
        OnePoleLowPass low1(200.0f), low2(200.0f);
        StateVariableFilter whistle(6.0f);
        for (std::size_t i = 0; i < n; ++i) {
            const float t = TimeOf(i);
            // Ranges from 0.2 to 1. The 2.7 s wave does not fit the loop, but the 8 s wave it is
            // multiplied by is 0 at both ends, so the swell is 0.6 on either side of the seam.
            const float swell = 0.6f + 0.4f * std::sin(c_TwoPi * t / 8.0f) * std::sin(c_TwoPi * t / 2.7f);
            // The whistle's centre wanders between 550 and 850 Hz. It uses its own noise value, so
            // it is independent of the rumble below.
            whistle.Process(noise.Next(), 700.0f + 150.0f * std::sin(c_TwoPi * t / 5.3f));
            s[i] = swell * (8.0f * low2.Process(low1.Process(noise.Next())) + 0.2f * whistle.band);
        }
        return s;
    });
}

// Far off in the building: the dead, moaning, their voices coming back off
// the walls, dulled by the distance.
AudioClipPtr MakeDistantMoans() {
    const std::string name = "bed_distant_moans";
    return MakeLoop(name, 16.0f, 0.6f, [&](std::size_t n) {
        // Under the voices, the faint rumble of the building itself.
        Noise noise(name);
        OnePoleLowPass rumble1(120.0f), rumble2(120.0f);
        Samples s(n);
        for (float& x : s)
            x = 0.4f * rumble2.Process(rumble1.Process(noise.Next()));
        // The moans begin after the half-second fold, and the last echo ends at 11.2 + 0.47 + 2.2
        // = 13.87 s, before the 16 s seam. Only the rumble is folded; moved starts should keep
        // within these bounds.
        const float starts[] = {1.0f, 6.5f, 11.2f};
        const float pitches[] = {88.0f, 70.0f, 110.0f};
        for (int m = 0; m < 3; ++m) {
            const VoiceShape moan{
                2.2f, pitches[m], pitches[m] * 0.8f, {450.0f, 800.0f, 2200.0f}, 0.35f, 2.5f, 0.5f, 0.8f, 3.0f,
                0.3f, 0.1f};
            // Each moan has a numbered name of its own and so its own noise. MakeVoice has already
            // scaled it to a peak of 0.9, which puts all three on a par before the gains.
            const AudioClipPtr voice = MakeVoice(fmt::format("{}_{}", name, m), moan);
            const auto samples = voice->Samples();
            // The voice and three echoes, each later, quieter and duller.
            const float delays[] = {0.0f, 0.11f, 0.26f, 0.47f};
            const float gains[] = {1.0f, 0.5f, 0.3f, 0.18f};
            for (int e = 0; e < 4; ++e) {
                // A new filter per echo, so none inherits the state of the last. The cutoffs are
                // 900, 450, 300 and 225 Hz.
                OnePoleLowPass dull(900.0f / static_cast<float>(e + 1));
                const std::size_t from = static_cast<std::size_t>((starts[m] + delays[e]) * c_Rate);
                for (std::size_t i = 0; i < samples.size() && from + i < n; ++i)
                    s[from + i] += gains[e] * dull.Process(samples[i]);
            }
        }
        return s;
    });
}

// The lobby: a still room, its ventilation and a faint hum.
AudioClipPtr MakeLobbyTone() {
    // The 60 Hz hum makes 360 whole cycles in the 6 s, so it meets itself at the seam.
    const std::string name = "bed_lobby_tone";
    return MakeLoop(name, 6.0f, 0.5f, [&](std::size_t n) {
        Noise noise(name);
        Samples s(n);
        OnePoleLowPass room1(800.0f), room2(1500.0f);
        for (std::size_t i = 0; i < n; ++i) {
            const float t = TimeOf(i);
            const float x = noise.Next();
            s[i] = 3.0f * room2.Process(room1.Process(x)) + 0.03f * (x - room2.z) +
                   0.15f * std::sin(c_TwoPi * 60.0f * t);
        }
        return s;
    });
}

AudioClipPtr MakeGazeHover() {
    const std::string name = "ui_hover";
    Samples s = Silence(0.05f);
    // The second partial is one and a half times the first, a fifth above, and fades twice as
    // fast.
    AddPartial(s, 0.0f, 2200.0f, 0.002f, 0.012f, 1.0f);
    AddPartial(s, 0.0f, 3300.0f, 0.002f, 0.006f, 0.3f);
    return Finish(name, std::move(s), 0.45f);
}

AudioClipPtr MakeGazePress() {
    const std::string name = "ui_press";
    Noise noise(name);
    Samples s = Silence(0.12f);
    // The first tone is released by 0.05 s, just as the second, a fourth higher, has set in at
    // 0.045 s. The 5 ms of overlap leave no gap between them.
    AddPartial(s, 0.0f, 1320.0f, 0.001f, 0.02f, 0.8f, 0.05f);
    AddPartial(s, 0.045f, 1760.0f, 0.001f, 0.03f, 1.0f);
    AddNoiseBurst(s, noise, 0.0f, 0.0003f, 0.002f, 5000.0f, 0.3f);
    return Finish(name, std::move(s), 0.6f);
}

// A blueprint part found: a rising pair of bells with a shimmer.
AudioClipPtr MakePartFound() {
    const std::string name = "ui_part_found";
    Samples s = Silence(0.9f);
    for (auto [at, hz] : {std::pair{0.0f, 880.0f}, {0.09f, 1318.5f}}) {
        AddPartial(s, at, hz, 0.002f, 0.35f, 0.6f);
        AddPartial(s, at, hz * 2.0f, 0.002f, 0.18f, 0.25f);
        // For the first bell this lies near 2649 Hz, about 12 Hz from the second bell's octave at
        // 2637 Hz. The two beat against each other, which gives the shimmer.
        AddPartial(s, at, hz * 3.01f, 0.002f, 0.1f, 0.12f);
    }
    return Finish(name, std::move(s), 0.6f);
}

}  // namespace

const SoundBank& SoundBank::Get() {
    // Built on the first call, which therefore takes the time of the whole synthesis; later calls
    // only return the reference. The language makes this initialisation run once even when threads
    // race to it.
    static const SoundBank bank = Build();
    return bank;
}

void SoundBank::Add(AudioClipPtr& slot, AudioClipPtr clip) {
    slot = std::move(clip);
    // Copies from the slot, because `clip` has just been moved from. A clip stored without this
    // method could not be found by name.
    m_All.push_back(slot);
}

SoundBank SoundBank::Build() {
    SoundBank b;
    // Lengths, noise, body, thump and tail: from the short, bright SMG to the
    // long boom of the sniper rifle.
    static constexpr GunVoice c_Guns[] = {
        // length crack      body                thump                      tail
        {0.45f, 0.6f, 0.004f, 1.0f, 0.030f, 3000.0f, 180.0f, 70.0f, 0.060f, 1.0f, 0.15f, 0.12f, 1200.0f},
        {0.35f, 0.7f, 0.003f, 1.0f, 0.020f, 4500.0f, 220.0f, 90.0f, 0.035f, 0.8f, 0.12f, 0.09f, 1500.0f},
        {0.90f, 0.5f, 0.006f, 1.2f, 0.070f, 1800.0f, 120.0f, 45.0f, 0.110f, 1.2f, 0.25f, 0.25f, 800.0f},
        {1.40f, 1.0f, 0.002f, 1.0f, 0.045f, 5000.0f, 90.0f, 35.0f, 0.150f, 1.3f, 0.30f, 0.45f, 600.0f},
        {0.22f, 0.6f, 0.002f, 0.9f, 0.012f, 5000.0f, 260.0f, 120.0f, 0.020f, 0.6f, 0.08f, 0.05f, 2000.0f},
    };
    static constexpr const char* c_GunNames[] = {"shot_handgun", "shot_assault_rifle", "shot_shotgun",
                                                 "shot_magnum", "shot_smg"};
    // Row i goes into slot i, which Shot reads by the style's value, so both tables must follow
    // the order of WeaponStyle. The chainsaw has no row and is added on its own below.
    for (int i = 0; i < 5; ++i)
        b.Add(b.m_Shots[static_cast<std::size_t>(i)], MakeGunShot(c_GunNames[i], c_Guns[i]));
    b.Add(b.m_Shots[static_cast<std::size_t>(WeaponStyle::Blade)], MakeChainsawCut());
    std::array<AudioClipPtr, c_WeaponStyleCount> clips;
    MakeReloads(clips);
    for (int i = 0; i < c_WeaponStyleCount; ++i)
        b.Add(b.m_Reloads[static_cast<std::size_t>(i)], clips[static_cast<std::size_t>(i)]);
    // Reuses the array. The slots filled above hold copies of the pointers, so overwriting it does
    // not disturb the reloads.
    MakeReadies(clips);
    for (int i = 0; i < c_WeaponStyleCount; ++i)
        b.Add(b.m_Readies[static_cast<std::size_t>(i)], clips[static_cast<std::size_t>(i)]);
    b.Add(b.m_ChainsawIdle, MakeChainsawIdle());

    for (int k = 0; k < c_EnemyKindCount; ++k) {
        AudioClipPtr voices[c_EnemyVoiceCount];
        MakeVoices(static_cast<EnemyKind>(k), voices);
        // The index is kind times voices per kind plus voice, the same formula as in Voice. With
        // four voices, the runner's damage is 1 * 4 + 2 = 6.
        for (int v = 0; v < c_EnemyVoiceCount; ++v)
            b.Add(b.m_Voices[static_cast<std::size_t>(k * c_EnemyVoiceCount + v)], std::move(voices[v]));
    }
    // The walker shuffles, the runner's steps are light, the brute's heavy.
    static constexpr std::pair<float, float> c_Steps[c_EnemyKindCount] = {
        {1.0f, 0.8f}, {0.75f, 1.3f}, {1.6f, 0.6f}};
    static constexpr const char* c_KindNames[c_EnemyKindCount] = {"walker", "runner", "brute"};
    // Names count from 1 while the index counts from 0: "step_walker_1" is step 0 for Footstep.
    for (int k = 0; k < c_EnemyKindCount; ++k)
        for (int f = 0; f < c_FootstepCount; ++f)
            b.Add(b.m_Footsteps[static_cast<std::size_t>(k * c_FootstepCount + f)],
                  MakeFootstep(fmt::format("step_{}_{}", c_KindNames[k], f + 1), c_Steps[k].first,
                               c_Steps[k].second));

    b.Add(b.m_ElevatorStart, MakeElevatorStart());
    b.Add(b.m_ElevatorRun, MakeElevatorRun());
    b.Add(b.m_ElevatorEnd, MakeElevatorEnd());
    b.Add(b.m_DoorOpen, MakeDoorOpen());
    b.Add(b.m_DoorClose, MakeDoorClose());
    b.Add(b.m_Beds[static_cast<std::size_t>(Bed::CarHum)], MakeCarHum());
    b.Add(b.m_Beds[static_cast<std::size_t>(Bed::CorridorAir)], MakeCorridorAir());
    b.Add(b.m_Beds[static_cast<std::size_t>(Bed::DistantMoans)], MakeDistantMoans());
    b.Add(b.m_Beds[static_cast<std::size_t>(Bed::LobbyTone)], MakeLobbyTone());
    b.Add(b.m_GazeHover, MakeGazeHover());
    b.Add(b.m_GazePress, MakeGazePress());
    b.Add(b.m_PartFound, MakePartFound());

    // These positions are the indices that InterfaceEffect takes, so a new effect belongs at the
    // end.
    b.Add(b.m_Interface[0], MakeShowSwoosh());
    b.Add(b.m_Interface[1], MakeSoftClick());
    b.Add(b.m_Interface[2], MakeFanfare());
    b.Add(b.m_Interface[3], MakeButtonBeep());
    return b;
}

// The style is used as an index without a range check, so it must be a real weapon style and not a
// count or a cast number.
const AudioClipPtr& SoundBank::Shot(WeaponStyle style) const {
    return m_Shots[static_cast<std::size_t>(style)];
}

const AudioClipPtr& SoundBank::Reload(WeaponStyle style) const {
    return m_Reloads[static_cast<std::size_t>(style)];
}

const AudioClipPtr& SoundBank::Ready(WeaponStyle style) const {
    return m_Readies[static_cast<std::size_t>(style)];
}

const AudioClipPtr& SoundBank::Voice(EnemyKind kind, EnemyVoice voice) const {
    return m_Voices[static_cast<std::size_t>(static_cast<int>(kind) * c_EnemyVoiceCount +
                                             static_cast<int>(voice))];
}

const AudioClipPtr& SoundBank::Footstep(EnemyKind kind, int step) const {
    // Wraps a running step counter into range, negative ones included, since % keeps the sign.
    // With three footsteps, 4 gives 1 and -1 gives 2.
    const int at = ((step % c_FootstepCount) + c_FootstepCount) % c_FootstepCount;
    return m_Footsteps[static_cast<std::size_t>(static_cast<int>(kind) * c_FootstepCount + at)];
}

const AudioClipPtr& SoundBank::Ambience(Bed bed) const {
    return m_Beds[static_cast<std::size_t>(bed)];
}

const AudioClipPtr& SoundBank::InterfaceEffect(int index) const {
    // The function returns a reference, so an index out of range needs a lasting empty pointer to
    // refer to. Callers must check for null.
    static const AudioClipPtr c_None;
    if (index < 0 || index >= c_InterfaceEffectCount) return c_None;
    return m_Interface[static_cast<std::size_t>(index)];
}

std::vector<AudioClipPtr> SoundBank::InterfaceEffectList() const {
    return {m_Interface.begin(), m_Interface.end()};
}

AudioClipPtr SoundBank::Find(std::string_view name) const {
    // Searches in the order of adding and returns the first exact match, or null if there is none.
    // It compares strings one by one, so keep the result instead of searching every frame.
    for (const AudioClipPtr& c : m_All)
        if (c->Name() == name) return c;
    return nullptr;
}

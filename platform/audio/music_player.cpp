/*
 * Plays a score's cues on two decks, so that the cue coming in and the one fading out can overlap.
 * Play leaves its wish in m_Pending; Tick, the shared core of Render and Advance, cuts time into
 * runs that end no later than the next step of either deck, and StartCue swaps the decks on a
 * beat. StepReached then hands the step's notes to a pool of voices, which render into the output
 * and the reverb send under their layer's gain. SetScore has to come first: without a score the
 * clock stands still.
 */
#include "platform/audio/music_player.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"

namespace platform {
namespace {

// Also the length of m_ReverbSend in frames, so a sounding run in Tick may not be longer than
// this.
constexpr int c_Chunk = 256;  // frames rendered between two looks at the clock
constexpr float c_SilentGain = 1e-3f;

// Smoothstep between `from` and `to`, flat outside them. `from` may be the larger one, which makes
// the result fall as the value rises; equal ends would divide by zero, and MusicScore::Parse
// rejects them.
float Ramp(float value, float from, float to) {
    float u = (value - from) / (to - from);
    u = std::clamp(u, 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

}  // namespace

// --- the room ---------------------------------------------------------------

void MusicPlayer::Reverb::Prepare(int sampleRate, float size, float damping) {
    // Comb and all-pass lengths of the classic Schroeder-Moorer room, in
    // frames at 44.1 kHz; the right channel's are a little longer.
    static constexpr int c_CombLengths[4] = {1116, 1277, 1422, 1557};
    static constexpr int c_AllPassLengths[2] = {556, 341};
    constexpr int c_Spread = 23;
    const double scale = sampleRate / 44100.0;
    // Combs 0 to 3 belong to the left channel and 4 to 7 to the right. At 48 kHz the first line is
    // 1116 * 48000 / 44100, cut to 1214 frames. Refilling the lines with zeros also drops whatever
    // tail was ringing.
    for (int c = 0; c < 8; ++c) {
        const int length = c_CombLengths[c % 4] + (c >= 4 ? c_Spread : 0);
        m_Combs[static_cast<std::size_t>(c)].line.assign(static_cast<std::size_t>(length * scale), 0.0f);
        m_Combs[static_cast<std::size_t>(c)].at = 0;
        m_Combs[static_cast<std::size_t>(c)].store = 0.0f;
    }
    for (int a = 0; a < 4; ++a) {
        const int length = c_AllPassLengths[a % 2] + (a >= 2 ? c_Spread : 0);
        m_AllPasses[static_cast<std::size_t>(a)].line.assign(static_cast<std::size_t>(length * scale), 0.0f);
        m_AllPasses[static_cast<std::size_t>(a)].at = 0;
    }
    // A size of 0 to 1 gives a feedback of 0.7 to 0.98. It has to stay below 1, or the combs would
    // never die away.
    m_Feedback = 0.7f + 0.28f * size;
    m_Damping = 0.4f * damping;
}

void MusicPlayer::Reverb::Process(const float* in, float* out, int frames) {
    constexpr float c_InputGain = 0.12f;
    for (int i = 0; i < frames; ++i) {
        for (int ch = 0; ch < 2; ++ch) {
            const float x = in[2 * i + ch] * c_InputGain;
            float y = 0.0f;
            for (int c = 0; c < 4; ++c) {
                Comb& comb = m_Combs[static_cast<std::size_t>(4 * ch + c)];
                const float delayed = comb.line[comb.at];
                // A one-pole low-pass inside the feedback loop: each trip round the comb loses
                // more treble than bass, so the tail darkens as it fades.
                comb.store = delayed * (1.0f - m_Damping) + comb.store * m_Damping;
                comb.line[comb.at] = x + comb.store * m_Feedback;
                if (++comb.at == comb.line.size()) comb.at = 0;
                y += delayed;
            }
            for (int a = 0; a < 2; ++a) {
                AllPass& pass = m_AllPasses[static_cast<std::size_t>(2 * ch + a)];
                const float delayed = pass.line[pass.at];
                pass.line[pass.at] = y + delayed * 0.5f;
                if (++pass.at == pass.line.size()) pass.at = 0;
                y = delayed - y;
            }
            out[2 * i + ch] += y;
        }
    }
}

// --- the sequencer ----------------------------------------------------------

MusicPlayer::MusicPlayer() {
    m_Voices.resize(c_Voices);
    m_ReverbSend.resize(2 * c_Chunk);
}

MusicPlayer::~MusicPlayer() = default;

// Starts from nothing: voices, decks and requests of the score before are dropped, so no cue index
// outlives the score it points into. A null score is allowed and leaves the player silent.
void MusicPlayer::SetScore(std::shared_ptr<const MusicScore> score) {
    m_Score = std::move(score);
    for (SynthVoice& v : m_Voices)
        v = SynthVoice();
    m_Decks = {};
    m_Current = 0;
    m_Pending = m_Requested = -1;
    m_PreparedRate = 0;
    if (m_Score)
        m_Reverb.Prepare(AudioClip::c_DefaultSampleRate, m_Score->reverbSize, m_Score->reverbDamping);
    // Advance turns seconds into frames at this rate until Tick is given another one.
    m_PreparedRate = AudioClip::c_DefaultSampleRate;
}

void MusicPlayer::Play(std::string_view name) {
    if (!m_Score) return;
    const int cue = m_Score->FindCue(name);
    if (cue < 0) {
        // One flag serves for any name, so a second, different unknown name is not logged.
        if (!m_WarnedUnknown)
            Log::Warning(
                fmt::format("Music: the score has no cue \"{}\"; the music goes on as it was", name));
        m_WarnedUnknown = true;
        return;
    }
    // This also means that a cue which has ended is not restarted by asking for it again; another
    // cue has to be asked for in between.
    if (cue == m_Requested) return;
    m_Requested = cue;
    const Deck& current = m_Decks[static_cast<std::size_t>(m_Current)];
    // Back to what sounds: the change that was waiting is called off.
    m_Pending = current.cue == cue && !current.ended ? -1 : cue;
}

// Values are clamped to 0 to 1, and a NaN or infinity counts as 0, so it cannot spread into the
// layer gains.
void MusicPlayer::SetControl(std::string_view control, float value) {
    if (!m_Score) return;
    const int index = m_Score->FindControl(control);
    if (index < 0 || index >= c_MaxControls) return;
    m_Controls[static_cast<std::size_t>(index)] = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
}

float MusicPlayer::Control(std::string_view control) const {
    const int index = m_Score ? m_Score->FindControl(control) : -1;
    return index >= 0 && index < c_MaxControls ? m_Controls[static_cast<std::size_t>(index)] : 0.0f;
}

std::string_view MusicPlayer::CurrentCue() const {
    if (!m_Score || m_Requested < 0) return {};
    return m_Score->cues[static_cast<std::size_t>(m_Requested)].name;
}

// An ended cue stays on its deck, so its name is still returned once Finished is true.
std::string_view MusicPlayer::SoundingCue() const {
    const Deck& deck = m_Decks[static_cast<std::size_t>(m_Current)];
    if (!m_Score || deck.cue < 0) return {};
    return m_Score->cues[static_cast<std::size_t>(deck.cue)].name;
}

// Asking for another cue makes this false at once, before that cue has started.
bool MusicPlayer::Finished() const {
    const Deck& deck = m_Decks[static_cast<std::size_t>(m_Current)];
    return deck.cue >= 0 && deck.ended && m_Pending < 0;
}

double MusicPlayer::CueSeconds() const {
    const Deck& deck = m_Decks[static_cast<std::size_t>(m_Current)];
    return m_PreparedRate > 0 ? static_cast<double>(deck.framesPlayed) / m_PreparedRate : 0.0;
}

// Cuts the notes but leaves the decks and their clocks as they are, so the cue goes on from the
// same step when time moves again.
void MusicPlayer::OnDisable() {
    for (SynthVoice& v : m_Voices)
        v = SynthVoice();
    AudioStream::OnDisable();
}

// The follows multiply, so one control at its low end silences the layer whatever the others say.
// A level of 0.8 with a single follow from 0 to 1 gives 0.8 * 0.5 = 0.4 at a control value of 0.5.
float MusicPlayer::LayerTarget(const MusicScore::Layer& layer) const {
    float gain = layer.level;
    for (const MusicScore::Follow& f : layer.follows)
        gain *= Ramp(m_Controls[static_cast<std::size_t>(f.control)], f.from, f.to);
    return gain;
}

void MusicPlayer::SmoothLayers(Deck& deck, int frames, int sampleRate) {
    if (deck.cue < 0) return;
    const auto& layers = m_Score->cues[static_cast<std::size_t>(deck.cue)].layers;
    // An exponential approach that covers 1 - e^-3, about 95 percent, of the way in
    // c_LayerSeconds. Because k depends on the run's length, the curve is the same however the
    // time is cut into runs.
    const float k = 1.0f - std::exp(-3.0f * static_cast<float>(frames) /
                                    (c_LayerSeconds * static_cast<float>(sampleRate)));
    for (std::size_t l = 0; l < layers.size() && l < c_MaxLayers; ++l)
        deck.layerGain[l] += (LayerTarget(layers[l]) - deck.layerGain[l]) * k;
}

SynthVoice& MusicPlayer::FreeVoice() {
    SynthVoice* oldest = &m_Voices.front();
    for (SynthVoice& v : m_Voices) {
        if (!v.Active()) return v;
        if (v.Age() > oldest->Age()) oldest = &v;
    }
    // With the whole pool busy the oldest note gives up its voice, so a new note is never refused.
    return *oldest;
}

void MusicPlayer::StartCue(int cue, int sampleRate) {
    const MusicScore::Cue& next = m_Score->cues[static_cast<std::size_t>(cue)];
    const double beat = 60.0 / next.tempo;
    // The new cue's tempo sets the length of the fade: 2 beats at 120 beats a minute are 1 second,
    // 48000 frames at 48 kHz.
    const auto fadeFrames = static_cast<float>(next.fadeBeats * beat * sampleRate);
    const int incoming = 1 - m_Current;
    // A cue still fading out from an earlier change makes way at once.
    for (SynthVoice& v : m_Voices)
        if (v.Active() && v.Deck() == incoming) v.Release(true);

    Deck& old = m_Decks[static_cast<std::size_t>(m_Current)];
    if (old.cue >= 0) {
        // At least one beat, which also keeps the division below from meeting a zero when the new
        // cue has no fade.
        const float outFrames = std::max(fadeFrames, static_cast<float>(beat * sampleRate));
        old.gainTarget = 0.0f;
        // Measured from the present gain, since the old cue may itself still be fading in; it
        // reaches 0 after outFrames either way.
        old.gainStep = -old.gain / outFrames;
    }
    Deck& deck = m_Decks[static_cast<std::size_t>(incoming)];
    deck = Deck();
    deck.cue = cue;
    deck.gainTarget = 1.0f;
    deck.gain = fadeFrames > 0.0f ? 0.0f : 1.0f;
    deck.gainStep = fadeFrames > 0.0f ? 1.0f / fadeFrames : 0.0f;
    // Layers begin at their targets instead of gliding up from silence; the deck's gain alone
    // shapes the entry.
    for (std::size_t l = 0; l < next.layers.size() && l < c_MaxLayers; ++l)
        deck.layerGain[l] = LayerTarget(next.layers[l]);
    m_Current = incoming;
    m_Pending = -1;
    // Raised last, with the decks swapped and m_Pending cleared, so a handler that calls Play sees
    // the new cue and its request is kept.
    CueStarted.Raise(*this, next.name);
}

void MusicPlayer::StepReached(int index, bool sound, int sampleRate) {
    Deck& deck = m_Decks[static_cast<std::size_t>(index)];
    if (deck.cue < 0 || deck.ended) return;
    const MusicScore::Cue& cue = m_Score->cues[static_cast<std::size_t>(deck.cue)];
    // A deck on its way out starts no new notes; those it has already started go on under its
    // falling gain.
    if (!sound || deck.gainTarget <= 0.0f) return;
    const double stepFrames = cue.StepSeconds() * sampleRate;
    for (std::size_t l = 0; l < cue.layers.size() && l < c_MaxLayers; ++l) {
        const MusicScore::Layer& layer = cue.layers[l];
        // A layer that is silent and staying so starts nothing.
        if (deck.layerGain[l] < c_SilentGain && LayerTarget(layer) < c_SilentGain) continue;
        // Patterns shorter than the cue repeat: with 16 steps in the pattern, step 35 of the cue
        // plays pattern step 3. The parser guarantees at least one step, so the modulo is defined.
        const int at = deck.step % layer.patternSteps;
        for (const MusicScore::NoteEvent& e : layer.events) {
            // The events lie in step order, as the pattern compiler emits them, which is what
            // allows the early break.
            if (e.step < at) continue;
            if (e.step > at) break;
            const auto length = static_cast<int>(e.length * stepFrames);
            m_NoiseSeed = m_NoiseSeed * 1664525u + 1013904223u;
            FreeVoice().Start(m_Score->instruments[static_cast<std::size_t>(layer.instrument)], e.note,
                              e.velocity, length, index, static_cast<int>(l), sampleRate, m_NoiseSeed);
        }
    }
}

// `stereo` may be null when `sound` is false. The same step and beat decisions are taken in both
// modes; just the voices, layer gains and reverb are left out.
void MusicPlayer::Tick(float* stereo, int frames, int sampleRate, bool sound) {
    if (sound) std::memset(stereo, 0, static_cast<std::size_t>(2 * frames) * sizeof(float));
    if (!m_Score || frames <= 0) return;
    if (sampleRate != m_PreparedRate) {
        m_Reverb.Prepare(sampleRate, m_Score->reverbSize, m_Score->reverbDamping);
        m_PreparedRate = sampleRate;
    }
    // A cue asked for while nothing sounds starts now, not on a beat.
    {
        const Deck& current = m_Decks[static_cast<std::size_t>(m_Current)];
        if (m_Pending >= 0 && (current.cue < 0 || current.ended)) {
            StartCue(m_Pending, sampleRate);
            // Step 0 follows no step change, so its notes have to be started here.
            StepReached(m_Current, sound, sampleRate);
        }
    }

    int done = 0;
    while (done < frames) {
        // Sound is made a chunk at a time; the clock alone runs from step to step.
        int n = sound ? std::min(frames - done, c_Chunk) : frames - done;
        for (const Deck& deck : m_Decks) {
            if (deck.cue < 0 || deck.ended) continue;
            const double stepFrames =
                m_Score->cues[static_cast<std::size_t>(deck.cue)].StepSeconds() * sampleRate;
            // Stops the run at the first frame at or past the next step. With steps of 5512.5
            // frames, the first run to a step takes 5513 frames and the next 5512, so the rounding
            // does not add up. The small epsilon keeps floating-point error from costing an extra
            // frame, and the minimum of 1 keeps the loop moving.
            n = std::min(n, std::max(1, static_cast<int>(std::ceil(stepFrames - deck.stepFrames - 1e-9))));
        }

        // The gains of every deck's layers at the chunk's start and end (the
        // layers' only where they are heard).
        std::array<std::array<float, c_MaxLayers>, 2> from{}, to{};
        for (std::size_t d = 0; d < 2; ++d) {
            Deck& deck = m_Decks[d];
            if (sound)
                for (std::size_t l = 0; l < c_MaxLayers; ++l)
                    from[d][l] = deck.gain * deck.layerGain[l];
            deck.gain = std::clamp(deck.gain + deck.gainStep * static_cast<float>(n), 0.0f, 1.0f);
            if ((deck.gainStep > 0 && deck.gain >= deck.gainTarget) ||
                (deck.gainStep < 0 && deck.gain <= deck.gainTarget)) {
                deck.gain = deck.gainTarget;
                deck.gainStep = 0.0f;
            }
            if (!sound) continue;
            SmoothLayers(deck, n, sampleRate);
            for (std::size_t l = 0; l < c_MaxLayers; ++l)
                to[d][l] = deck.gain * deck.layerGain[l];
        }
        if (sound) {
            float* out = stereo + 2 * done;
            float* send = m_ReverbSend.data();
            std::memset(send, 0, static_cast<std::size_t>(2 * n) * sizeof(float));
            for (SynthVoice& v : m_Voices) {
                if (!v.Active()) continue;
                const auto d = static_cast<std::size_t>(v.Deck());
                const auto l = static_cast<std::size_t>(v.Layer());
                // One run's end gain is the next run's start gain while the deck keeps its cue, so
                // fades have no jumps between runs.
                v.Render(out, send, n, from[d][l], to[d][l]);
            }
            m_Reverb.Process(send, out, n);
        }

        int started = -1;  // a deck that starts on this chunk's last step begins after it
        for (int d = 0; d < 2; ++d) {
            Deck& deck = m_Decks[static_cast<std::size_t>(d)];
            if (deck.cue < 0 || d == started) continue;
            deck.framesPlayed += static_cast<std::uint64_t>(n);
            // A deck faded out lets go of its notes.
            if (d != m_Current && deck.gain <= 0.0f) {
                for (SynthVoice& v : m_Voices)
                    if (v.Active() && v.Deck() == d) v.Release(true);
                // Frees the deck. The current deck is exempt from this, as SoundingCue and
                // Finished still read it after its cue has ended.
                deck.cue = -1;
                continue;
            }
            if (deck.ended) continue;
            const MusicScore::Cue& cue = m_Score->cues[static_cast<std::size_t>(deck.cue)];
            const double stepFrames = cue.StepSeconds() * sampleRate;
            deck.stepFrames += n;
            if (deck.stepFrames + 1e-9 < stepFrames) continue;
            // Subtracting the step, not setting 0, carries the fraction of a frame into the next
            // one.
            deck.stepFrames -= stepFrames;
            if (++deck.step >= cue.Steps()) {
                if (cue.loop) {
                    deck.step = 0;
                } else {
                    deck.ended = true;
                }
            }
            // A change that waits for the beat comes on this one.
            if (d == m_Current && m_Pending >= 0 && (deck.ended || deck.step % cue.stepsPerBeat == 0)) {
                // At 4 steps a beat, a cue asked for during step 5 comes in at step 8. A cue that
                // has just ended is followed at once.
                StartCue(m_Pending, sampleRate);
                StepReached(m_Current, sound, sampleRate);
                started = m_Current;
                if (deck.ended) continue;
            }
            // If the deck was replaced just above, its gain target is 0 and this starts nothing:
            // the beat belongs to the new cue.
            StepReached(d, sound, sampleRate);
        }
        done += n;
    }
}

void MusicPlayer::Render(float* stereo, int frames, int sampleRate) {
    Tick(stereo, frames, sampleRate, true);
}

void MusicPlayer::Advance(double seconds) {
    if (!(seconds > 0.0)) return;
    const int rate = m_PreparedRate > 0 ? m_PreparedRate : AudioClip::c_DefaultSampleRate;
    m_AdvanceCarry += seconds * rate;
    // Whole frames go to Tick and the rest is carried: at 48 kHz, three calls of 1/144 second give
    // 333, 333 and 334 frames. The epsilon absorbs rounding just below a whole number.
    const auto frames = static_cast<int>(std::floor(m_AdvanceCarry + 1e-6));
    m_AdvanceCarry = std::max(m_AdvanceCarry - frames, 0.0);
    Tick(nullptr, frames, rate, false);
}

}  // namespace platform

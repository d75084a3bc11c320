// The sequencer: an AudioStream that plays the cues of a MusicScore with its
// synthesised instruments.
//
// Play(cue) asks for a cue. Nothing playing: it starts at once. Otherwise it
// starts on the next beat of what plays, fading in over its own fade beats
// while the cue before it fades out over the same time (a stinger with no
// fade beats comes in at full level and the cue before it fades out over a
// beat). A cue that does not loop ends after its bars and leaves silence:
// Finished() says so. Asking for the cue that plays, or that is about to,
// changes nothing, so the game can ask every frame.
//
// SetControl sets one of the score's controls (0 to 1); every layer that
// follows it moves towards its new level over c_LayerSeconds, so layers rise
// and fall smoothly as the game's state changes.
//
// Time: Render moves the clock by the frames it makes; without an output
// Advance moves it by the frame time and decides the same cue changes on the
// same beats, making no sound and starting no notes. The notes of one step
// start on that step's frame.
//
// Everything is made when the score is set (a pool of c_Voices voices, the
// reverb's delay lines): playing allocates nothing.
#pragma once

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/audio/audio_stream.h"
#include "platform/audio/music_score.h"
#include "platform/audio/synth_voice.h"
#include "platform/core/event.h"

namespace platform {

class MusicPlayer : public AudioStream {
public:
    static constexpr int c_Voices = 48;
    static constexpr float c_LayerSeconds = 1.5f;
    static constexpr int c_MaxControls = 8;
    static constexpr int c_MaxLayers = 16;

    MusicPlayer();
    ~MusicPlayer() override;

    void SetScore(std::shared_ptr<const MusicScore> score);
    const MusicScore* Score() const { return m_Score.get(); }

    // The cue by name; an unknown name is logged once and changes nothing.
    void Play(std::string_view cue);
    // Sets a control by name; an unknown name changes nothing.
    void SetControl(std::string_view control, float value);
    float Control(std::string_view control) const;

    // The cue that plays (or has ended, see Finished) or, once asked for, the
    // one that will; empty before any.
    std::string_view CurrentCue() const;
    // The cue that sounds now; empty before the first has started.
    std::string_view SoundingCue() const;
    bool Finished() const;
    // Seconds the sounding cue has played.
    double CueSeconds() const;

    // Raised when a cue starts to sound (on its beat).
    static inline Event<MusicPlayer&, std::string_view> CueStarted;

    void Render(float* stereo, int frames, int sampleRate) override;
    void Advance(double seconds) override;

protected:
    void OnDisable() override;

private:
    // A cue as it plays: its clock in steps, its level and its layers' levels.
    struct Deck {
        int cue = -1;
        int step = 0;             // the step now sounding
        double stepFrames = 0.0;  // frames into it
        bool ended = false;       // a cue that does not loop has run out
        float gain = 0.0f;
        float gainStep = 0.0f;  // a frame, while fading
        float gainTarget = 0.0f;
        std::array<float, c_MaxLayers> layerGain{};
        std::uint64_t framesPlayed = 0;
    };

    class Reverb {
    public:
        void Prepare(int sampleRate, float size, float damping);
        // Adds the reverb of `in` into `out`.
        void Process(const float* in, float* out, int frames);

    private:
        struct Comb {
            std::vector<float> line;
            std::size_t at = 0;
            float store = 0.0f;
        };
        struct AllPass {
            std::vector<float> line;
            std::size_t at = 0;
        };
        std::array<Comb, 8> m_Combs;  // four a channel
        std::array<AllPass, 4> m_AllPasses;
        float m_Feedback = 0.8f;
        float m_Damping = 0.3f;
    };

    void Tick(float* stereo, int frames, int sampleRate, bool sound);
    void StartCue(int cue, int sampleRate);
    void StepReached(int deck, bool sound, int sampleRate);
    float LayerTarget(const MusicScore::Layer& layer) const;
    void SmoothLayers(Deck& deck, int frames, int sampleRate);
    SynthVoice& FreeVoice();

    std::shared_ptr<const MusicScore> m_Score;
    std::array<Deck, 2> m_Decks;
    int m_Current = 0;     // the deck of the cue asked for last
    int m_Pending = -1;    // a cue waiting for the next beat
    int m_Requested = -1;  // the last cue asked for
    std::array<float, c_MaxControls> m_Controls{};
    std::vector<SynthVoice> m_Voices;
    Reverb m_Reverb;
    std::vector<float> m_ReverbSend;
    std::vector<float> m_Silence;
    int m_PreparedRate = 0;
    std::uint32_t m_NoiseSeed = 0x9e3779b9u;
    double m_AdvanceCarry = 0.0;
    bool m_WarnedUnknown = false;
};

}  // namespace platform

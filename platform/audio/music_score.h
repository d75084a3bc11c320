// A score for the sequencer: instruments, and cues made of layered patterns.
//
// Two JSON files hold it: an instrument file (each instrument's oscillators,
// filter, envelopes, level, place in the stereo field and reverb send) and a
// score file (tempo, the controls the game sets, and the cues). A cue is a
// number of bars at a tempo, looping or played once (a stinger), with the
// beats it takes to fade in over what played before. Each layer of a cue
// plays one instrument from a pattern of steps (a sixteenth note at four
// steps a beat), at a level, and may follow the game's controls: a layer
// that follows "intensity" from 0.2 to 0.6 is silent below 0.2 and full at
// 0.6; one that follows "health" from 0.25 to 0.6 falls silent as health
// drops from 0.6 to 0.25. A layer following several controls takes the
// product.
//
// A pattern is text, one token a step, repeated to fill the cue:
//   C3  F#2  Bb4    a note (C4 is middle C, MIDI 60)
//   A2+C3+E3        a chord
//   x  X  o         a hit at the instrument's own note (normal, accented, soft)
//   -               the note or chord before it goes on for this step too
//   .               nothing (the note before it ends)
//   |               a bar line, for the reader; not a step
// A note may end in ! (accented) or ? (soft); any step may end in *N to
// stand for N steps of the same ("-*15": held for 15 steps more).
//
// Load reads and checks both files and throws DataError naming the file and
// the entry ("audio/score: cues[2].layers[0].pattern: token 5 \"H2\" ...").
// After loading, everything is indices and numbers: playing it looks nothing
// up by name and allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SynthInstrument {
    enum class Wave { Sine, Triangle, Saw, Square, Noise, None };
    enum class Filter { None, LowPass, HighPass, BandPass };

    std::string name;
    Wave wave = Wave::Saw;
    int unison = 1;            // oscillators per note, 1 to 4
    float detuneCents = 0.0f;  // spread across the unison
    Wave wave2 = Wave::None;   // a second oscillator
    float semitones2 = 0.0f;
    float level2 = 0.0f;
    float noise = 0.0f;              // share of white noise
    float pitchEnvSemitones = 0.0f;  // the pitch starts this far up and falls back
    float pitchDecaySeconds = 0.05f;
    Filter filter = Filter::None;
    float cutoffHz = 20000.0f;
    float resonance = 0.0f;    // 0 to 0.95
    float filterEnvHz = 0.0f;  // added to the cutoff at the note's start, decaying
    float filterDecaySeconds = 0.2f;
    float keytrack = 0.0f;  // 1: the cutoff follows the note's pitch
    float attackSeconds = 0.005f;
    float decaySeconds = 0.2f;
    float sustain = 1.0f;
    float releaseSeconds = 0.1f;
    float gain = 0.5f;
    float pan = 0.0f;     // -1 left to 1 right
    float drive = 1.0f;   // saturation; 1 is clean
    float reverb = 0.0f;  // send to the score's reverb
    int note = 60;        // what x, X and o play
};

struct MusicScore {
    struct NoteEvent {
        int step;
        int length;  // steps
        int note;    // MIDI, transposition applied
        float velocity;
    };
    struct Follow {
        int control;
        float from, to;
    };
    struct Layer {
        std::string name;
        int instrument;
        int patternSteps;
        std::vector<NoteEvent> events;  // by step
        float level;
        std::vector<Follow> follows;
    };
    struct Cue {
        std::string name;
        double tempo;  // beats a minute
        int stepsPerBeat;
        int beatsPerBar;
        int bars;
        bool loop;
        float fadeBeats;
        std::vector<Layer> layers;

        int Steps() const { return bars * beatsPerBar * stepsPerBeat; }
        double StepSeconds() const { return 60.0 / tempo / stepsPerBeat; }
    };

    std::vector<SynthInstrument> instruments;
    std::vector<std::string> controls;
    std::vector<Cue> cues;
    float reverbSize = 0.7f;     // 0 to 1: the room
    float reverbDamping = 0.5f;  // 0 to 1: how dark its tail

    // Reads and checks the instrument file and the score file (text resource
    // paths, "audio/instruments"); throws DataError.
    static std::shared_ptr<const MusicScore> Load(std::string_view instrumentsResource,
                                                  std::string_view scoreResource);
    // The same from texts already read (the names are for messages).
    static std::shared_ptr<const MusicScore> Parse(std::string_view instrumentsResource,
                                                   std::string_view instrumentsText,
                                                   std::string_view scoreResource,
                                                   std::string_view scoreText);

    int FindCue(std::string_view name) const;
    int FindControl(std::string_view name) const;
};

// MIDI note of a name such as "C4", "F#2", "Bb-1"; -1 when it is none.
int ParseNoteName(std::string_view name);

}  // namespace platform

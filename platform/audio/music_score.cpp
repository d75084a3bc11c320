/*
 * Turns two JSON texts, one of instruments and one of cues, into a MusicScore that is read-only
 * from then on. Parse reads each text into plain records and checks them entry by entry; it takes
 * the instruments and controls first, because layers refer to both by name and are stored with
 * indices instead. CompilePattern turns each layer's pattern text into note events in step order,
 * the form the player walks through. A rule that is broken throws a DataError naming the resource
 * and the entry, so a score is returned whole or not at all.
 */
#include "platform/audio/music_score.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/data/json_record.h"
#include "platform/data/text_resources.h"

namespace {

// The raw values of one instrument. Nothing is checked here; ToInstrument tests names and ranges
// and turns the wave, filter and note texts into their final types.
struct InstrumentRecord {
    std::string name;
    std::string wave = "saw";
    int unison = 1;
    // In cents, while semitones2 and pitch_env are in semitones, and cutoff and filter_env are in
    // hertz.
    float detune = 0.0f;
    std::string wave2 = "none";
    float semitones2 = 0.0f;
    float level2 = 0.0f;
    float noise = 0.0f;
    float pitch_env = 0.0f;
    float pitch_decay = 0.05f;
    std::string filter = "none";
    float cutoff = 20000.0f;
    float resonance = 0.0f;
    float filter_env = 0.0f;
    float filter_decay = 0.2f;
    float keytrack = 0.0f;
    float attack = 0.005f;
    float decay = 0.2f;
    float sustain = 1.0f;
    float release = 0.1f;
    float gain = 0.5f;
    float pan = 0.0f;
    float drive = 1.0f;
    float reverb = 0.0f;
    // The note that the hits x, X and o of a pattern play on this instrument.
    std::string note = "C4";
};

struct InstrumentFile {
    std::vector<InstrumentRecord> instruments;
};

struct FollowRecord {
    std::string control;
    float from = 0.0f;
    float to = 1.0f;
};

// `instrument` and the follows' controls are names here; Parse replaces them with indices into the
// score.
struct LayerRecord {
    std::string name;
    std::string instrument;
    std::string pattern;
    int transpose = 0;
    float level = 1.0f;
    std::vector<FollowRecord> follow;
};

struct CueRecord {
    std::string name;
    double tempo = 0.0;  // 0: the score's
    // Parse takes 1 to 256, so a cue left at 0 bars is refused.
    int bars = 0;
    bool loop = true;
    float fade_beats = 2.0f;
    std::vector<LayerRecord> layers;
};

// The step grid and the reverb are set once for the whole score. The tempo has to be valid even if
// each cue brings its own, and one left at 0 fails the check from 30 to 300.
struct ScoreFile {
    double tempo = 0.0;
    int steps_per_beat = 4;
    int beats_per_bar = 4;
    float reverb_size = 0.7f;
    float reverb_damping = 0.5f;
    std::vector<std::string> controls;
    std::vector<CueRecord> cues;
};

}  // namespace

// These lists repeat the members of the structs above by name, so a member added to a struct has
// to be added to its list as well.
ES_JSON_RECORD(InstrumentRecord, name, wave, unison, detune, wave2, semitones2, level2, noise, pitch_env,
               pitch_decay, filter, cutoff, resonance, filter_env, filter_decay, keytrack, attack, decay,
               sustain, release, gain, pan, drive, reverb, note)
ES_JSON_RECORD(InstrumentFile, instruments)
ES_JSON_RECORD(FollowRecord, control, from, to)
ES_JSON_RECORD(LayerRecord, name, instrument, pattern, transpose, level, follow)
ES_JSON_RECORD(CueRecord, name, tempo, bars, loop, fade_beats, layers)
ES_JSON_RECORD(ScoreFile, tempo, steps_per_beat, beats_per_bar, reverb_size, reverb_damping, controls, cues)

namespace platform {
namespace {

using Wave = SynthInstrument::Wave;
using Filter = SynthInstrument::Filter;

// Throws with the resource and the entry named.
class Checker {
public:
    // Keeps a view, not a copy: the resource name must outlive the checker.
    explicit Checker(std::string_view resource) : m_Resource(resource) {}
    // Marked as not returning, which is what lets WaveOf and FilterOf end on it without a return
    // value.
    [[noreturn]] void Fail(const std::string& entry, const std::string& message) const {
        throw DataError(fmt::format("{}: {}: {}", m_Resource, entry, message));
    }
    // `value` when it lies from `low` to `high`.
    template <class T>
    T Range(const std::string& entry, T value, double low, double high) const {
        // Written as a negated test so that a NaN, for which both comparisons are false, is
        // rejected too.
        if (!(value >= low && value <= high))
            Fail(entry, fmt::format("{} is not from {} to {}", value, low, high));
        return value;
    }
    std::string_view Resource() const { return m_Resource; }

private:
    std::string_view m_Resource;
};

// Names match exactly, in lower case. When `noneAllowed` is false, "none" falls through to the
// error, whose list of choices then leaves it out.
Wave WaveOf(const Checker& check, const std::string& entry, const std::string& name, bool noneAllowed) {
    static constexpr std::pair<std::string_view, Wave> c_Waves[] = {
        {"sine", Wave::Sine},     {"triangle", Wave::Triangle}, {"saw", Wave::Saw},
        {"square", Wave::Square}, {"noise", Wave::Noise},       {"none", Wave::None},
    };
    for (const auto& [n, w] : c_Waves)
        if (name == n && (noneAllowed || w != Wave::None)) return w;
    check.Fail(entry, fmt::format("\"{}\" is not a wave (sine, triangle, saw, square, noise{})", name,
                                  noneAllowed ? ", none" : ""));
}

Filter FilterOf(const Checker& check, const std::string& entry, const std::string& name) {
    static constexpr std::pair<std::string_view, Filter> c_Filters[] = {
        {"none", Filter::None},
        {"lowpass", Filter::LowPass},
        {"highpass", Filter::HighPass},
        {"bandpass", Filter::BandPass},
    };
    for (const auto& [n, f] : c_Filters)
        if (name == n) return f;
    check.Fail(entry, fmt::format("\"{}\" is not a filter (none, lowpass, highpass, bandpass)", name));
}

// `at` is the entry's path, such as instruments[2]; with the key added, a bad cutoff is reported
// as instruments[2].cutoff. Whether the name is unique is left to Parse, which knows the other
// instruments.
SynthInstrument ToInstrument(const Checker& check, const InstrumentRecord& r, const std::string& at) {
    if (r.name.empty()) check.Fail(at + ".name", "an instrument needs a name");
    // `auto` keeps the field's own type through Range, so an int comes back as an int and a float
    // as a float.
    const auto in = [&](const char* key, auto value, double low, double high) {
        return check.Range(at + "." + key, value, low, high);
    };
    SynthInstrument i;
    i.name = r.name;
    i.wave = WaveOf(check, at + ".wave", r.wave, true);
    i.unison = in("unison", r.unison, 1, 4);
    i.detuneCents = in("detune", r.detune, 0, 100);
    i.wave2 = WaveOf(check, at + ".wave2", r.wave2, true);
    i.semitones2 = in("semitones2", r.semitones2, -48, 48);
    i.level2 = in("level2", r.level2, 0, 2);
    i.noise = in("noise", r.noise, 0, 1);
    i.pitchEnvSemitones = in("pitch_env", r.pitch_env, -48, 48);
    i.pitchDecaySeconds = in("pitch_decay", r.pitch_decay, 0.001, 10);
    i.filter = FilterOf(check, at + ".filter", r.filter);
    i.cutoffHz = in("cutoff", r.cutoff, 20, 20000);
    i.resonance = in("resonance", r.resonance, 0, 0.95);
    i.filterEnvHz = in("filter_env", r.filter_env, -20000, 20000);
    i.filterDecaySeconds = in("filter_decay", r.filter_decay, 0.001, 20);
    i.keytrack = in("keytrack", r.keytrack, 0, 1);
    i.attackSeconds = in("attack", r.attack, 0, 20);
    i.decaySeconds = in("decay", r.decay, 0.001, 20);
    i.sustain = in("sustain", r.sustain, 0, 1);
    i.releaseSeconds = in("release", r.release, 0.001, 20);
    i.gain = in("gain", r.gain, 0, 4);
    i.pan = in("pan", r.pan, -1, 1);
    i.drive = in("drive", r.drive, 1, 20);
    i.reverb = in("reverb", r.reverb, 0, 1);
    // ParseNoteName answers -1 for text it cannot read, and that must not reach the score: the
    // hits of a pattern use this note as it is.
    i.note = ParseNoteName(r.note);
    if (i.note < 0) check.Fail(at + ".note", fmt::format("\"{}\" is not a note (C4, F#2, Bb3)", r.note));
    return i;
}

// A pattern's steps as note events, with the layer's transposition.
std::pair<int, std::vector<MusicScore::NoteEvent>> CompilePattern(const Checker& check, const std::string& at,
                                                                  const std::string& pattern, int transpose,
                                                                  int hitNote) {
    // Tokens are separated by white space and each makes one step; a bar line makes none. "C4 - .
    // E4+G4!" gives 4 steps: note 60 at step 0 with length 2, a rest at step 2, and at step 3 note
    // 64 at velocity 0.8 together with note 67 at 1.0.
    std::vector<MusicScore::NoteEvent> events;
    // A half-open range into `events`. It is empty at the start and after a rest, which is how a
    // hold with nothing to hold is noticed.
    std::size_t heldFrom = 0, heldTo = 0;  // the events the last step started
    int step = 0;
    std::size_t pos = 0;
    int tokenNumber = 0;
    while (pos < pattern.size()) {
        if (std::isspace(static_cast<unsigned char>(pattern[pos]))) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < pattern.size() && !std::isspace(static_cast<unsigned char>(pattern[end])))
            ++end;
        std::string_view token(pattern.data() + pos, end - pos);
        pos = end;
        ++tokenNumber;
        // Fail throws, so the code after a call to this can rely on the condition that was tested.
        const auto bad = [&](std::string_view why) {
            check.Fail(at, fmt::format("token {} \"{}\" {}", tokenNumber, token, why));
        };
        // The held range is left alone, so a note can be held across a bar line: "C4 | -" is one
        // note of 2 steps.
        if (token == "|") continue;
        // T*N: the token N times.
        int repeat = 1;
        if (const std::size_t star = token.rfind('*'); star != std::string_view::npos) {
            const std::string_view count = token.substr(star + 1);
            repeat = 0;
            // Reads the count without overflow: once the value passes 256 or a character is not a
            // digit, it becomes 1000 and stays there, which the test below rejects. "16" runs
            // through 1 and 16, while "4x" goes from 4 to 1000.
            for (char c : count)
                repeat = std::isdigit(static_cast<unsigned char>(c)) && repeat <= 256
                             ? repeat * 10 + (c - '0')
                             : 1000;
            if (count.empty() || repeat < 1 || repeat > 256)
                bad("repeats its step other than 1 to 256 times");
            token = token.substr(0, star);
        }
        // Each copy acts like a token written out: "C4*4" strikes four notes of one step, while
        // "C4 -*3" is one note of 4 steps.
        for (int copy = 0; copy < repeat; ++copy) {
            if (token == ".") {
                heldFrom = heldTo = events.size();
            } else if (token == "-") {
                if (heldFrom == heldTo) bad("holds nothing (no note before it)");
                // Lengthens each note of the last chord, not just one of them.
                for (std::size_t i = heldFrom; i < heldTo; ++i)
                    ++events[i].length;
            } else {
                heldFrom = events.size();
                std::string_view rest = token;
                while (!rest.empty()) {
                    const std::size_t plus = rest.find('+');
                    std::string_view one = rest.substr(0, plus);
                    rest = plus == std::string_view::npos ? std::string_view() : rest.substr(plus + 1);
                    float velocity = 0.8f;
                    int note = -1;
                    if (one == "x" || one == "X" || one == "o") {
                        // Hits take the instrument's note without the transposition, which applies
                        // to named notes alone. They show their accent by letter, X loud and o
                        // soft, and take no ! or ? mark.
                        note = hitNote;
                        velocity = one == "X" ? 1.0f : one == "o" ? 0.5f : 0.8f;
                    } else {
                        if (!one.empty() && (one.back() == '!' || one.back() == '?')) {
                            velocity = one.back() == '!' ? 1.0f : 0.5f;
                            one.remove_suffix(1);
                        }
                        note = ParseNoteName(one);
                        // Tested before the transposition is added: -1 moved up by 12 would be 11
                        // and pass for a real note.
                        if (note < 0) bad("is not a note (C4, F#2, Bb3, A2+C3, x, X, o, -, .)");
                        note += transpose;
                    }
                    // Catches what the transposition pushes out of range: C8 is 108, and 24
                    // semitones up would be 132.
                    if (note < 0 || note > 127) bad("lies outside the notes MIDI has");
                    // Appending as the steps go by keeps the events sorted by step, and
                    // MusicPlayer::StepReached stops its search on the strength of that order.
                    events.push_back({step, 1, note, velocity});
                }
                heldTo = events.size();
            }
            ++step;
        }
    }
    // A pattern of blanks and bar lines ends up here. The player takes its step modulo this
    // length, so 0 must not get through.
    if (step == 0) check.Fail(at, "the pattern has no steps");
    return {step, std::move(events)};
}

}  // namespace

// Returns the MIDI number, or -1 for anything else. The letter must be a capital, followed by an
// optional # or b and an octave. C4 is 12 * (4 + 1) + 0 = 60, F#2 is 12 * 3 + 6 = 42 and Bb3 is 12
// * 4 + 10 = 58.
int ParseNoteName(std::string_view name) {
    static constexpr int c_Pitch[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
    // Octaves begin at C, so A and B carry the highest numbers although they come first in the
    // table.
    int pitch = c_Pitch[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++pitch;
        ++i;
    } else if (name[i] == 'b') {
        --pitch;
        ++i;
    }
    const std::string_view octave = name.substr(i);
    if (octave.empty() || octave.size() > 2) return -1;
    int value = 0;
    bool negative = false;
    for (std::size_t k = 0; k < octave.size(); ++k) {
        // A minus sign counts only in front of one digit; a lone "-" fails the digit test below.
        if (k == 0 && octave[k] == '-' && octave.size() == 2) {
            negative = true;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(octave[k]))) return -1;
        value = value * 10 + (octave[k] - '0');
    }
    const int midi = 12 * ((negative ? -value : value) + 1) + pitch;
    // The lowest note is C-1, number 0, and the highest G9, number 127. An accidental may cross
    // the octave: Cb4 is 59, the same as B3.
    return midi >= 0 && midi <= 127 ? midi : -1;
}

std::shared_ptr<const MusicScore> MusicScore::Load(std::string_view instrumentsResource,
                                                   std::string_view scoreResource) {
    // Builds the error without throwing it, so the throw stays visible at each place of use. It
    // names the full file path beside the resource.
    const auto missing = [](std::string_view resource) {
        const std::string file = (TextResources::Root() / (std::string(resource) + ".json")).string();
        return DataError(fmt::format("{}: the file {} is missing or cannot be read", resource, file));
    };
    const std::optional<std::string> instruments = TextResources::Load(instrumentsResource);
    if (!instruments) throw missing(instrumentsResource);
    const std::optional<std::string> score = TextResources::Load(scoreResource);
    if (!score) throw missing(scoreResource);
    return Parse(instrumentsResource, *instruments, scoreResource, *score);
}

std::shared_ptr<const MusicScore> MusicScore::Parse(std::string_view instrumentsResource,
                                                    std::string_view instrumentsText,
                                                    std::string_view scoreResource,
                                                    std::string_view scoreText) {
    auto out = std::make_shared<MusicScore>();

    const auto instrumentFile = json::ParseRecord<InstrumentFile>(instrumentsResource, instrumentsText);
    const Checker checkInstruments(instrumentsResource);
    if (instrumentFile.instruments.empty()) checkInstruments.Fail("instruments", "there are no instruments");
    for (std::size_t i = 0; i < instrumentFile.instruments.size(); ++i) {
        const std::string at = fmt::format("instruments[{}]", i);
        SynthInstrument instrument = ToInstrument(checkInstruments, instrumentFile.instruments[i], at);
        // Compared with the instruments accepted so far. Names must be unique because layers find
        // their instrument by name and would always get the first match.
        for (const SynthInstrument& other : out->instruments)
            if (other.name == instrument.name)
                checkInstruments.Fail(at + ".name", fmt::format("\"{}\" is named twice", instrument.name));
        out->instruments.push_back(std::move(instrument));
    }

    const auto file = json::ParseRecord<ScoreFile>(scoreResource, scoreText);
    const Checker check(scoreResource);
    check.Range("tempo", file.tempo, 30, 300);
    check.Range("steps_per_beat", file.steps_per_beat, 1, 8);
    check.Range("beats_per_bar", file.beats_per_bar, 1, 16);
    check.Range("reverb_size", file.reverb_size, 0, 1);
    check.Range("reverb_damping", file.reverb_damping, 0, 1);
    out->reverbSize = file.reverb_size;
    out->reverbDamping = file.reverb_damping;
    // Set before the cues are read, as FindControl looks in `out` when the follows are resolved.
    out->controls = file.controls;
    for (std::size_t c = 0; c < file.controls.size(); ++c)
        if (file.controls[c].empty() ||
            std::count(file.controls.begin(), file.controls.end(), file.controls[c]) > 1)
            check.Fail(fmt::format("controls[{}]", c), "controls need names, each once");
    if (file.cues.empty()) check.Fail("cues", "there are no cues");

    for (std::size_t c = 0; c < file.cues.size(); ++c) {
        const CueRecord& r = file.cues[c];
        const std::string at = fmt::format("cues[{}]", c);
        if (r.name.empty()) check.Fail(at + ".name", "a cue needs a name");
        // Finds repeats because each cue is added to `out` at the end of its turn, so the earlier
        // ones are already there.
        if (out->FindCue(r.name) >= 0) check.Fail(at + ".name", fmt::format("\"{}\" is named twice", r.name));
        Cue cue;
        cue.name = r.name;
        // A tempo of 0 or less means the score's own. The check after it covers whichever was
        // chosen.
        cue.tempo = r.tempo > 0 ? r.tempo : file.tempo;
        check.Range(at + ".tempo", cue.tempo, 30, 300);
        cue.stepsPerBeat = file.steps_per_beat;
        cue.beatsPerBar = file.beats_per_bar;
        check.Range(at + ".bars", r.bars, 1, 256);
        cue.bars = r.bars;
        cue.loop = r.loop;
        check.Range(at + ".fade_beats", r.fade_beats, 0, 32);
        cue.fadeBeats = r.fade_beats;
        if (r.layers.empty()) check.Fail(at + ".layers", "a cue needs a layer");
        for (std::size_t l = 0; l < r.layers.size(); ++l) {
            const LayerRecord& lr = r.layers[l];
            const std::string lat = fmt::format("{}.layers[{}]", at, l);
            Layer layer;
            layer.name = lr.name;
            const auto instrument =
                std::find_if(out->instruments.begin(), out->instruments.end(),
                             [&](const SynthInstrument& i) { return i.name == lr.instrument; });
            if (instrument == out->instruments.end())
                check.Fail(lat + ".instrument", fmt::format("\"{}\" is not an instrument of {}",
                                                            lr.instrument, instrumentsResource));
            // An index and not a pointer: the player looks the instrument up in the score's list
            // for each note.
            layer.instrument = static_cast<int>(instrument - out->instruments.begin());
            check.Range(lat + ".transpose", lr.transpose, -48, 48);
            check.Range(lat + ".level", lr.level, 0, 4);
            layer.level = lr.level;
            // The instrument's own note goes along as the pitch of the pattern's hits.
            auto [steps, events] =
                CompilePattern(check, lat + ".pattern", lr.pattern, lr.transpose, instrument->note);
            layer.patternSteps = steps;
            layer.events = std::move(events);
            for (std::size_t f = 0; f < lr.follow.size(); ++f) {
                const FollowRecord& fr = lr.follow[f];
                const std::string fat = fmt::format("{}.follow[{}]", lat, f);
                const int control = out->FindControl(fr.control);
                if (control < 0)
                    check.Fail(fat + ".control",
                               fmt::format("\"{}\" is not one of the score's controls", fr.control));
                check.Range(fat + ".from", fr.from, 0, 1);
                check.Range(fat + ".to", fr.to, 0, 1);
                // Equal ends would make the player's ramp divide by zero. `from` above `to` is
                // allowed and makes the layer fade out as the control rises.
                if (fr.from == fr.to) check.Fail(fat, "from and to are the same");
                layer.follows.push_back({control, fr.from, fr.to});
            }
            cue.layers.push_back(std::move(layer));
        }
        out->cues.push_back(std::move(cue));
    }
    return out;
}

// The first exact match, or -1. Parse uses it to refuse repeated cue names and the player to
// resolve the names it is asked for.
int MusicScore::FindCue(std::string_view name) const {
    for (std::size_t i = 0; i < cues.size(); ++i)
        if (cues[i].name == name) return static_cast<int>(i);
    return -1;
}

// The index doubles as the slot in which the player keeps the control's value, so the order of
// `controls` must not change once a score is in use.
int MusicScore::FindControl(std::string_view name) const {
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace platform

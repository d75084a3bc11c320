/*
 * Keeps the state that AudioOutput reads: for each group, a volume and cutoff moved by
 * transitions, and an offset summed from exposed parameters. TransitionToSnapshots fixes each
 * group's start and end values, Update turns elapsed time into a fraction, and ApplyTransition
 * writes the values between. The offsets are held apart from these, so SetFloat works at any
 * moment of a transition. The two meet in the group's EffectiveVolumeDb.
 */
#include "platform/audio/audio_mixer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace platform {

namespace {

// A function-local static is built on first use, so a mixer with static storage can register
// whatever the order of initialisation.
std::vector<AudioMixer*>& Registry() {
    static std::vector<AudioMixer*> mixers;
    return mixers;
}

float ToOctaves(float hz) {
    // Cutoffs are raised to c_MinCutoffHz first, since log2 of 0 is minus infinity and would spoil
    // a blend.
    return std::log2(std::max(hz, LowPassFilter::c_MinCutoffHz));
}

}  // namespace

float AudioMixer::DbToGain(float db) {
    if (!(db > c_SilentDb)) return 0.0f;  // NaN is silent too
    // For example, -20 dB gives 0.1, and 30 dB is held to 20 dB, a gain of 10.
    return std::pow(10.0f, std::min(db, c_MaxDb) / 20.0f);
}

AudioMixer::AudioMixer(std::string name) : m_Name(std::move(name)) {
    // Master must be the first group made, as Master() returns the front of the list.
    m_Groups.push_back(std::make_unique<AudioMixerGroup>(*this, "Master", nullptr));
    ExposeVolume("MasterVolume", *m_Groups.front());
    Registry().push_back(this);
}

AudioMixer::~AudioMixer() {
    std::erase(Registry(), this);
}

const std::vector<AudioMixer*>& AudioMixer::All() {
    return Registry();
}

AudioMixerGroup& AudioMixer::AddGroup(std::string name, AudioMixerGroup* parent) {
    if (AudioMixerGroup* existing = FindGroup(name)) {
        Log::Warning(fmt::format("Mixer {}: group {} already exists", m_Name, name));
        return *existing;
    }
    if (parent == nullptr) parent = &Master();
    if (&parent->Mixer() != this) {
        Log::Error(fmt::format("Mixer {}: parent {} of group {} belongs to mixer {}; using Master", m_Name,
                               parent->Name(), name, parent->Mixer().Name()));
        parent = &Master();
    }
    // The parent already exists, so appending keeps it ahead of its children, an order AudioOutput
    // relies on; unique_ptr keeps group addresses stable as the vector grows.
    m_Groups.push_back(std::make_unique<AudioMixerGroup>(*this, std::move(name), parent));
    return *m_Groups.back();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : m_Groups)
        if (g->Name() == name) return g.get();
    return nullptr;
}

AudioMixerSnapshot& AudioMixer::AddSnapshot(std::string name) {
    if (AudioMixerSnapshot* existing = FindSnapshot(name)) {
        Log::Warning(fmt::format("Mixer {}: snapshot {} already exists", m_Name, name));
        return *existing;
    }
    m_Snapshots.push_back(std::make_unique<AudioMixerSnapshot>(*this, std::move(name)));
    return *m_Snapshots.back();
}

AudioMixerSnapshot* AudioMixer::FindSnapshot(std::string_view name) const {
    for (const auto& s : m_Snapshots)
        if (s->Name() == name) return s.get();
    return nullptr;
}

void AudioMixer::TransitionToSnapshots(std::span<AudioMixerSnapshot* const> snapshots,
                                       std::span<const float> weights, float seconds) {
    if (snapshots.size() != weights.size()) {
        Log::Error(fmt::format("Mixer {}: {} snapshots but {} weights for a transition", m_Name,
                               snapshots.size(), weights.size()));
        return;
    }
    // The lists are checked before any group is touched, so a rejected call leaves a running
    // transition as it was.
    double total = 0.0;
    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        if (snapshots[i] == nullptr || &snapshots[i]->Mixer() != this) {
            Log::Error(fmt::format("Mixer {}: snapshot {} of a transition is {}", m_Name, i,
                                   snapshots[i] ? "from another mixer" : "missing"));
            return;
        }
        if (weights[i] > 0.0f) total += weights[i];
    }
    if (!(total > 0.0)) {
        Log::Error(fmt::format("Mixer {}: the weights of a transition sum to 0", m_Name));
        return;
    }

    for (const auto& g : m_Groups) {
        double volume = 0.0;
        double octaves = 0.0;
        for (std::size_t i = 0; i < snapshots.size(); ++i) {
            if (!(weights[i] > 0.0f)) continue;
            const AudioMixerSnapshot::GroupValues v = snapshots[i]->ValuesFor(*g);
            // Weights need not sum to 1: levels of 0 and -20 dB with weights 1 and 3 give -60 / 4
            // = -15 dB.
            volume += weights[i] * static_cast<double>(std::clamp(v.volumeDb, c_SilentDb, c_MaxDb));
            octaves += weights[i] * static_cast<double>(ToOctaves(v.cutoffHz));
        }
        g->m_FromVolumeDb = g->m_VolumeDb;
        g->m_FromCutoffHz = g->m_CutoffHz;
        g->m_ToVolumeDb = static_cast<float>(volume / total);
        // With equal weights, 1000 and 4000 Hz meet at 2000 Hz if both lie within the filter's
        // range; the min stops a higher snapshot value or rounding from passing the open cutoff.
        g->m_ToCutoffHz =
            std::min(std::exp2(static_cast<float>(octaves / total)), LowPassFilter::c_OpenCutoffHz);
    }

    if (seconds > 0.0f) {
        m_TransitionSeconds = seconds;
        m_TransitionElapsed = 0.0f;
    } else {
        // Zeroing the duration also cancels a transition still running, which Update would
        // otherwise carry on.
        m_TransitionSeconds = 0.0f;
        ApplyTransition(1.0f);
    }
}

void AudioMixer::TransitionTo(AudioMixerSnapshot& snapshot, float seconds) {
    AudioMixerSnapshot* const list[] = {&snapshot};
    const float weights[] = {1.0f};
    TransitionToSnapshots(list, weights, seconds);
}

void AudioMixer::Update(float deltaSeconds) {
    if (m_TransitionSeconds <= 0.0f) return;
    m_TransitionElapsed += std::max(deltaSeconds, 0.0f);
    // The fraction comes from the total elapsed time, so a 2 second transition is a quarter done
    // after 0.5 seconds whatever the frame lengths.
    const float t = std::min(m_TransitionElapsed / m_TransitionSeconds, 1.0f);
    ApplyTransition(t);
    if (t >= 1.0f) m_TransitionSeconds = 0.0f;
}

void AudioMixer::ApplyTransition(float t) {
    for (const auto& g : m_Groups) {
        // The end values are copied, not interpolated, so a finished transition lands on them
        // exactly.
        if (t >= 1.0f) {
            g->m_VolumeDb = g->m_ToVolumeDb;
            g->m_CutoffHz = g->m_ToCutoffHz;
            continue;
        }
        g->m_VolumeDb = g->m_FromVolumeDb + (g->m_ToVolumeDb - g->m_FromVolumeDb) * t;
        const float from = ToOctaves(g->m_FromCutoffHz);
        const float to = ToOctaves(g->m_ToCutoffHz);
        g->m_CutoffHz = std::exp2(from + (to - from) * t);
    }
}

void AudioMixer::ExposeVolume(std::string parameter, AudioMixerGroup& group) {
    if (&group.Mixer() != this) {
        Log::Error(fmt::format("Mixer {}: cannot expose {} on group {} of mixer {}", m_Name, parameter,
                               group.Name(), group.Mixer().Name()));
        return;
    }
    for (Parameter& p : m_Parameters) {
        if (p.name == parameter) {
            // Rebinding keeps the parameter's value, so the recompute takes it off the old group
            // and adds it to the new one.
            p.group = &group;
            RecomputeOffsets();
            return;
        }
    }
    m_Parameters.push_back({std::move(parameter), &group, 0.0f});
}

bool AudioMixer::SetFloat(std::string_view parameter, float db) {
    for (Parameter& p : m_Parameters) {
        if (p.name != parameter) continue;
        if (!std::isfinite(db)) {
            Log::Warning(
                fmt::format("Mixer {}: {} set to a value that is not finite; ignored", m_Name, p.name));
            return false;
        }
        p.valueDb = db;
        RecomputeOffsets();
        return true;
    }
    return false;
}

bool AudioMixer::GetFloat(std::string_view parameter, float* db) const {
    for (const Parameter& p : m_Parameters) {
        if (p.name != parameter) continue;
        if (db) *db = p.valueDb;
        return true;
    }
    return false;
}

// Sums afresh each time, so repeated changes gather no rounding error; parameters at -6 and -4 dB
// on one group give -10 dB.
void AudioMixer::RecomputeOffsets() {
    for (const auto& g : m_Groups)
        g->m_OffsetDb = 0.0f;
    for (const Parameter& p : m_Parameters)
        p.group->m_OffsetDb += p.valueDb;
}

}  // namespace platform

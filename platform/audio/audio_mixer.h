// The audio mixer: a tree of groups, snapshots and exposed parameters.
//
// Every mixer has a "Master" group at the root; further groups hang below it
// or below each other. A snapshot gives groups a volume and a low-pass cutoff;
// TransitionToSnapshots moves every group from its CURRENT values to a
// weighted blend of snapshots over a time, advanced frame by frame by Update
// (the audio frame system calls it in the Audio phase). A transition started
// while another runs therefore starts where the first had got to.
//
// Volumes are interpolated linearly in dB and cutoffs linearly in log
// frequency (octaves), which is how both are heard; a blend of snapshots
// likewise averages dB arithmetically and cutoffs geometrically.
//
// Exposed parameters name a group's volume offset in dB, applied on top of the
// snapshot value and untouched by transitions. "MasterVolume" is exposed on
// the Master group from the start.
//
// Mixers register themselves while they exist, so the output renders every
// mixer and the audio system advances every mixer's transition.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_mixer_group.h"
#include "platform/audio/audio_mixer_snapshot.h"

namespace platform {

class AudioMixer {
public:
    static constexpr float c_SilentDb = -80.0f;
    static constexpr float c_MaxDb = 20.0f;

    // Linear gain of a level in dB: 0 dB is a gain of 1, -80 dB and below silence.
    static float DbToGain(float db);

    explicit AudioMixer(std::string name = "Mixer");
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    const std::string& Name() const { return m_Name; }

    AudioMixerGroup& Master() const { return *m_Groups.front(); }
    // A new group below `parent` (Master when null). A name already taken is
    // reported and the existing group is returned.
    AudioMixerGroup& AddGroup(std::string name, AudioMixerGroup* parent = nullptr);
    AudioMixerGroup* FindGroup(std::string_view name) const;
    // In creation order: a parent always comes before its children.
    const std::vector<std::unique_ptr<AudioMixerGroup>>& Groups() const { return m_Groups; }

    AudioMixerSnapshot& AddSnapshot(std::string name);
    AudioMixerSnapshot* FindSnapshot(std::string_view name) const;

    // Moves to the weighted blend of `snapshots` over `seconds`, starting from
    // the current values; 0 seconds or less applies the blend at once.
    // Negative weights count as 0. Mismatched lists, snapshots of another
    // mixer or weights that sum to 0 are reported and change nothing.
    void TransitionToSnapshots(std::span<AudioMixerSnapshot* const> snapshots, std::span<const float> weights,
                               float seconds);
    void TransitionTo(AudioMixerSnapshot& snapshot, float seconds);
    bool IsTransitioning() const { return m_TransitionSeconds > 0.0f; }

    // Binds a parameter name to a group's volume offset (0 dB until set).
    void ExposeVolume(std::string parameter, AudioMixerGroup& group);
    // False (and nothing changes) for a name that is not exposed.
    bool SetFloat(std::string_view parameter, float db);
    bool GetFloat(std::string_view parameter, float* db) const;

    // Advances a running transition by `deltaSeconds`.
    void Update(float deltaSeconds);

    static const std::vector<AudioMixer*>& All();

private:
    struct Parameter {
        std::string name;
        AudioMixerGroup* group;
        float valueDb;
    };
    void ApplyTransition(float t);
    void RecomputeOffsets();

    std::string m_Name;
    std::vector<std::unique_ptr<AudioMixerGroup>> m_Groups;
    std::vector<std::unique_ptr<AudioMixerSnapshot>> m_Snapshots;
    std::vector<Parameter> m_Parameters;
    float m_TransitionSeconds = 0.0f;  // 0: none running
    float m_TransitionElapsed = 0.0f;
};

}  // namespace platform

// A group (bus) of an AudioMixer.
//
// Sources routed to a group are summed into its bus; the bus is low-passed,
// scaled by the group's volume and added into its parent's bus, up to the
// mixer's "Master" group, which feeds the output. A group's volume is the
// current snapshot value plus the exposed parameters bound to it, in dB.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/low_pass_filter.h"
#include "platform/core/ref.h"

namespace platform {

class AudioMixer;

class AudioMixerGroup {
public:
    AudioMixerGroup(AudioMixer& mixer, std::string name, AudioMixerGroup* parent);
    AudioMixerGroup(const AudioMixerGroup&) = delete;
    AudioMixerGroup& operator=(const AudioMixerGroup&) = delete;

    const std::string& Name() const { return m_Name; }
    AudioMixer& Mixer() const { return *m_Mixer; }
    // Null for the mixer's Master group.
    AudioMixerGroup* Parent() const { return m_Parent; }

    // The snapshot-driven values as they stand this frame.
    float VolumeDb() const { return m_VolumeDb; }
    float CutoffHz() const { return m_CutoffHz; }
    // Snapshot volume plus exposed offsets, clamped to the mixer's range.
    float EffectiveVolumeDb() const;

    const Lifetime& GetLifetime() const { return m_Lifetime; }

private:
    friend class AudioMixer;
    friend class AudioOutput;

    AudioMixer* m_Mixer;
    std::string m_Name;
    AudioMixerGroup* m_Parent;
    Lifetime m_Lifetime;

    float m_VolumeDb = 0.0f;
    float m_CutoffHz = LowPassFilter::c_OpenCutoffHz;
    float m_OffsetDb = 0.0f;  // sum of the exposed parameters bound to this group

    // Transition end points, set when a transition starts.
    float m_FromVolumeDb = 0.0f;
    float m_ToVolumeDb = 0.0f;
    float m_FromCutoffHz = LowPassFilter::c_OpenCutoffHz;
    float m_ToCutoffHz = LowPassFilter::c_OpenCutoffHz;

    // Render state, owned by the output that renders the mixer.
    std::vector<float> m_Bus;
    LowPassFilter m_Filter;
    float m_AppliedGain = -1.0f;  // negative: not rendered yet, no ramp
};

}  // namespace platform

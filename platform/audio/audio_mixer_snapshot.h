// A mixer snapshot: a volume (dB) and a low-pass cutoff (Hz) per group.
//
// Groups a snapshot does not name are at 0 dB with the filter open while the
// snapshot is in effect, so a snapshot only has to list what it changes.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/low_pass_filter.h"

namespace platform {

class AudioMixer;
class AudioMixerGroup;

class AudioMixerSnapshot {
public:
    struct GroupValues {
        float volumeDb = 0.0f;
        float cutoffHz = LowPassFilter::c_OpenCutoffHz;
    };

    AudioMixerSnapshot(AudioMixer& mixer, std::string name) : m_Mixer(&mixer), m_Name(std::move(name)) {}
    AudioMixerSnapshot(const AudioMixerSnapshot&) = delete;
    AudioMixerSnapshot& operator=(const AudioMixerSnapshot&) = delete;

    const std::string& Name() const { return m_Name; }
    AudioMixer& Mixer() const { return *m_Mixer; }

    // Sets the values of a group of the same mixer; returns *this for chaining.
    AudioMixerSnapshot& Set(const AudioMixerGroup& group, float volumeDb,
                            float cutoffHz = LowPassFilter::c_OpenCutoffHz);
    GroupValues ValuesFor(const AudioMixerGroup& group) const;

private:
    struct Entry {
        const AudioMixerGroup* group;
        GroupValues values;
    };
    AudioMixer* m_Mixer;
    std::string m_Name;
    std::vector<Entry> m_Entries;
};

}  // namespace platform

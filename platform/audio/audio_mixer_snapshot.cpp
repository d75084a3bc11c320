/*
 * Stores one entry per named group and finds it by the group's address when a transition builds
 * its blend.
 */
#include "platform/audio/audio_mixer_snapshot.h"

#include <fmt/format.h>

#include "platform/audio/audio_mixer.h"
#include "platform/core/log.h"

namespace platform {

AudioMixerSnapshot& AudioMixerSnapshot::Set(const AudioMixerGroup& group, float volumeDb, float cutoffHz) {
    if (&group.Mixer() != m_Mixer) {
        Log::Error(fmt::format("Snapshot {} of mixer {}: group {} belongs to mixer {}", m_Name,
                               m_Mixer->Name(), group.Name(), group.Mixer().Name()));
        return *this;
    }
    // Setting a group again replaces both its values, so a call without a cutoff reopens the
    // filter.
    for (Entry& e : m_Entries) {
        if (e.group == &group) {
            e.values = {volumeDb, cutoffHz};
            return *this;
        }
    }
    m_Entries.push_back({&group, {volumeDb, cutoffHz}});
    return *this;
}

AudioMixerSnapshot::GroupValues AudioMixerSnapshot::ValuesFor(const AudioMixerGroup& group) const {
    for (const Entry& e : m_Entries)
        if (e.group == &group) return e.values;
    // A transition therefore moves unlisted groups back to the defaults rather than leaving them
    // where they are.
    return {};
}

}  // namespace platform

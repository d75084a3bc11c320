/*
 * Stores a group's place in the tree and works out its level.
 */
#include "platform/audio/audio_mixer_group.h"

#include <algorithm>

#include "platform/audio/audio_mixer.h"

namespace platform {

AudioMixerGroup::AudioMixerGroup(AudioMixer& mixer, std::string name, AudioMixerGroup* parent)
    : m_Mixer(&mixer), m_Name(std::move(name)), m_Parent(parent) {}

float AudioMixerGroup::EffectiveVolumeDb() const {
    // For example, -70 dB with a -20 dB offset gives -80 dB, which DbToGain silences.
    return std::clamp(m_VolumeDb + m_OffsetDb, AudioMixer::c_SilentDb, AudioMixer::c_MaxDb);
}

}  // namespace platform

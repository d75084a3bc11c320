/*
 * Builds the mixer's group tree and its three snapshots, then keeps the player's volumes applied.
 * The constructor's order matters: groups first, since the snapshots store levels for them, then
 * the exposed parameters, since ApplyVolumePreferences sets volumes by those names. After that
 * OnUpdate calls the same method each frame, and m_Applied lets it write just what changed. The
 * snapshots leave the Effects group out, so its volume is set here by the player's parameter
 * alone.
 */
#include "game/scenes/mixer_content.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "platform/audio/low_pass_filter.h"
#include "platform/audio/volume_preferences.h"
#include "platform/core/scene.h"

namespace {

constexpr float c_Open = platform::LowPassFilter::c_OpenCutoffHz;

// Master, then BGM, SE, Enemy, Weapon, Environment. Set so that sustained
// gunfire stands well above everything else in a battle (the battle mix's
// test measures it), the score under it and the ambience under that.
constexpr MixerContent::SnapshotLevels c_Normal{
    {-0.5f, c_Open},
    {{-3.0f, c_Open}, {-3.0f, c_Open}, {-8.0f, c_Open}, {-6.0f, c_Open}, {0.0f, c_Open}},
};
// From Normal to Battle the weapons rise 11 dB (-6 to 5) and the enemies 5 dB (-8 to -3), while
// music drops 3 dB and the environment 10 dB.
constexpr MixerContent::SnapshotLevels c_Battle{
    {-1.0f, c_Open},
    {{-6.0f, c_Open}, {-3.0f, c_Open}, {-3.0f, c_Open}, {5.0f, c_Open}, {-10.0f, c_Open}},
};
// The Master low-pass muffles everything; music and environment darken
// further on their own groups, and the weapons lose their top end a little
// so that the enemies' voices stand out.
constexpr MixerContent::SnapshotLevels c_Pinch{
    {-3.0f, 1500.0f},
    {{-12.0f, 700.0f}, {-4.0f, c_Open}, {0.0f, c_Open}, {2.0f, 3000.0f}, {-20.0f, 500.0f}},
};

}  // namespace

const MixerContent::SnapshotLevels& MixerContent::NormalLevels() {
    return c_Normal;
}
const MixerContent::SnapshotLevels& MixerContent::BattleLevels() {
    return c_Battle;
}
const MixerContent::SnapshotLevels& MixerContent::PinchLevels() {
    return c_Pinch;
}

std::string_view MixerContent::GroupName(Group group) {
    switch (group) {
        case Group::BGM:
            return "BGM";
        case Group::SE:
            return "SE";
        case Group::Enemy:
            return "Enemy";
        case Group::Weapon:
            return "Weapon";
        case Group::Environment:
            return "Environment";
    }
    return "";
}

MixerContent::MixerContent() {
    m_Effects = &m_Mixer.AddGroup(std::string(c_EffectsGroup));
    // The enum value doubles as the index into m_Groups and into a snapshot's levels, so a new
    // group has to take the same place in each.
    for (int i = 0; i < c_GroupCount; ++i) {
        const auto group = static_cast<Group>(i);
        m_Groups[i] = &m_Mixer.AddGroup(std::string(GroupName(group)), group == Group::BGM ? nullptr : m_Effects);
    }
    m_Normal = &MakeSnapshot(c_NormalSnapshot, c_Normal);
    m_Battle = &MakeSnapshot(c_BattleSnapshot, c_Battle);
    m_Pinch = &MakeSnapshot(c_PinchSnapshot, c_Pinch);
    m_Mixer.TransitionTo(*m_Normal, 0.0f);
    m_Mixer.ExposeVolume(std::string(c_PlayerMasterParameter), m_Mixer.Master());
    m_Mixer.ExposeVolume(std::string(c_PlayerMusicParameter), GetGroup(Group::BGM));
    m_Mixer.ExposeVolume(std::string(c_PlayerEffectsParameter), *m_Effects);
    ApplyVolumePreferences();
}

// The pointer leads into the mixer held by the component, so it must not be used after that
// component is gone.
platform::AudioMixerGroup* MixerContent::GroupIn(platform::Scene& scene, Group group) {
    MixerContent* mixer = scene.FindObjectOfType<MixerContent>();
    return mixer ? &mixer->GetGroup(group) : nullptr;
}

void MixerContent::OnUpdate() {
    ApplyVolumePreferences();
}

void MixerContent::ApplyVolumePreferences() {
    using Channel = platform::VolumePreferences::Channel;
    // An entry's index is also its index in m_Applied and AppliedPercent: 0 master, 1 music, 2
    // effects.
    static constexpr std::pair<Channel, std::string_view> c_Channels[] = {
        {Channel::Master, c_PlayerMasterParameter},
        {Channel::Music, c_PlayerMusicParameter},
        {Channel::Effects, c_PlayerEffectsParameter},
    };
    for (int i = 0; i < 3; ++i) {
        const int percent = platform::VolumePreferences::Percent(c_Channels[i].first);
        // m_Applied starts at -1, which is no percentage, so the first pass writes all three
        // channels.
        if (percent == m_Applied[i]) continue;
        m_Applied[i] = percent;
        const float gain = platform::VolumePreferences::GainOf(percent);
        // A gain of 1 gives 0 dB and 0.5 about -6 dB. Zero is handled apart because its logarithm
        // is minus infinity, and std::max keeps very small gains from going below c_SilentDb.
        const float db = gain > 0.0f ? std::max(20.0f * std::log10(gain), platform::AudioMixer::c_SilentDb)
                                     : platform::AudioMixer::c_SilentDb;
        m_Mixer.SetFloat(c_Channels[i].second, db);
    }
}

platform::AudioMixerSnapshot& MixerContent::MakeSnapshot(std::string_view name,
                                                         const SnapshotLevels& levels) {
    platform::AudioMixerSnapshot& snapshot = m_Mixer.AddSnapshot(std::string(name));
    snapshot.Set(m_Mixer.Master(), levels.master.volumeDb, levels.master.cutoffHz);
    for (int i = 0; i < c_GroupCount; ++i)
        snapshot.Set(*m_Groups[i], levels.groups[i].volumeDb, levels.groups[i].cutoffHz);
    return snapshot;
}

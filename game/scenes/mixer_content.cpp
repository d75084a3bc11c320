/*
 * Turns constant tables of volume and cutoff into a mixer with five groups and three snapshots,
 * and puts Normal in effect. The value of a Group is the index into the group pointers and into
 * each table's rows, so enum, tables and c_GroupCount must change together.
 */
#include "game/scenes/mixer_content.h"

#include <string>

#include "platform/audio/low_pass_filter.h"

namespace {

constexpr float c_Open = platform::LowPassFilter::c_OpenCutoffHz;

// Master, then BGM, SE, Enemy, Weapon, Environment.
constexpr MixerContent::SnapshotLevels c_Normal{
    {0.0f, c_Open},
    {{-4.0f, c_Open}, {0.0f, c_Open}, {-6.0f, c_Open}, {-6.0f, c_Open}, {0.0f, c_Open}},
};
// Against Normal, music drops by 6 dB while enemies rise by 6 dB, so enemies go from 2 dB below
// the music to 10 dB above it.
constexpr MixerContent::SnapshotLevels c_Battle{
    {0.0f, c_Open},
    {{-10.0f, c_Open}, {-3.0f, c_Open}, {0.0f, c_Open}, {0.0f, c_Open}, {-10.0f, c_Open}},
};
// The Master low-pass muffles everything; music and environment darken
// further on their own groups, and the weapons lose their top end a little
// so that the enemies' voices stand out.
constexpr MixerContent::SnapshotLevels c_Pinch{
    {-2.0f, 1500.0f},
    {{-16.0f, 700.0f}, {-4.0f, c_Open}, {0.0f, c_Open}, {-3.0f, 3000.0f}, {-20.0f, 500.0f}},
};

}  // namespace

// The three level getters return constants that last for the whole program and need no mixer to
// exist.
const MixerContent::SnapshotLevels& MixerContent::NormalLevels() {
    return c_Normal;
}
const MixerContent::SnapshotLevels& MixerContent::BattleLevels() {
    return c_Battle;
}
// Group and Master levels add up in decibels, so music in Pinch ends at -16 - 2 = -18 dB.
const MixerContent::SnapshotLevels& MixerContent::PinchLevels() {
    return c_Pinch;
}

// The empty name is reached only by a value that has no case, such as a new group not yet named
// here.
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
    SetReceivesUpdate(false);
    // Must run before the snapshots are made, since MakeSnapshot dereferences every entry of
    // m_Groups.
    for (int i = 0; i < c_GroupCount; ++i)
        m_Groups[i] = &m_Mixer.AddGroup(std::string(GroupName(static_cast<Group>(i))));
    m_Normal = &MakeSnapshot(c_NormalSnapshot, c_Normal);
    m_Battle = &MakeSnapshot(c_BattleSnapshot, c_Battle);
    m_Pinch = &MakeSnapshot(c_PinchSnapshot, c_Pinch);
    // A transition of zero length, so Normal applies at once instead of fading in.
    m_Mixer.TransitionTo(*m_Normal, 0.0f);
}

platform::AudioMixerSnapshot& MixerContent::MakeSnapshot(std::string_view name,
                                                         const SnapshotLevels& levels) {
    platform::AudioMixerSnapshot& snapshot = m_Mixer.AddSnapshot(std::string(name));
    snapshot.Set(m_Mixer.Master(), levels.master.volumeDb, levels.master.cutoffHz);
    // A row left out of a table would be zero-filled by the language, giving that group a cutoff
    // of 0 Hz rather than an open filter.
    for (int i = 0; i < c_GroupCount; ++i)
        snapshot.Set(*m_Groups[i], levels.groups[i].volumeDb, levels.groups[i].cutoffHz);
    return snapshot;
}

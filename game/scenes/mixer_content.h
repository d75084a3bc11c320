// The game's audio mixer: its groups and the Normal, Battle and Pinch
// snapshots, owned by a scene component so that every load of a scene starts
// from a fresh mixer (Normal in effect, no transition running).
//
// Groups:
//   BGM            music (the score), below Master
//   Effects        everything else, below Master:
//     SE           interface effects (the audio manager's one-shots, buttons)
//     Enemy        enemy voices and footsteps
//     Weapon       shots, reloads, readying
//     Environment  the elevator's trip, the doors and the ambience beds
//
// Normal is calm: the environment carries, enemies and weapons sit back.
// Battle brings enemies and weapons forward and pulls music and environment
// down. Pinch is the same fight heard through tension: the whole mix is
// muffled by a low-pass on Master, the music and environment fall further
// and darker, and the enemies stay close.
//
// The player's own volumes (VolumePreferences: master, music, effects) are
// exposed parameters of Master, BGM and Effects, read from the stored
// settings every frame: a change the menu makes is heard in the next frame,
// whichever front end plays.
#pragma once

#include <string_view>

#include "platform/audio/audio_mixer.h"
#include "platform/core/component.h"

namespace platform {
class Scene;
}
class MixerContent : public platform::Component {
public:
    enum class Group { BGM, SE, Enemy, Weapon, Environment };
    static constexpr int c_GroupCount = 5;

    static constexpr std::string_view c_EffectsGroup = "Effects";
    static constexpr std::string_view c_PlayerMasterParameter = "PlayerMasterVolume";
    static constexpr std::string_view c_PlayerMusicParameter = "PlayerMusicVolume";
    static constexpr std::string_view c_PlayerEffectsParameter = "PlayerEffectsVolume";

    static constexpr std::string_view c_NormalSnapshot = "Normal";
    static constexpr std::string_view c_BattleSnapshot = "Battle";
    static constexpr std::string_view c_PinchSnapshot = "Pinch";

    // One group's values in a snapshot.
    struct Level {
        float volumeDb;
        float cutoffHz;
    };
    // What each snapshot sets, Master first and then the groups in Group order.
    struct SnapshotLevels {
        Level master;
        Level groups[c_GroupCount];
    };
    static const SnapshotLevels& NormalLevels();
    static const SnapshotLevels& BattleLevels();
    static const SnapshotLevels& PinchLevels();
    static std::string_view GroupName(Group group);

    MixerContent();

    // A group of the scene's mixer, for scene builders that route their
    // sources; null when the scene has no mixer (a test's bare scene).
    static platform::AudioMixerGroup* GroupIn(platform::Scene& scene, Group group);

    platform::AudioMixer& Mixer() { return m_Mixer; }
    platform::AudioMixerGroup& GetGroup(Group group) const { return *m_Groups[static_cast<int>(group)]; }
    platform::AudioMixerGroup& Effects() const { return *m_Effects; }
    platform::AudioMixerSnapshot& Normal() const { return *m_Normal; }
    platform::AudioMixerSnapshot& Battle() const { return *m_Battle; }
    platform::AudioMixerSnapshot& Pinch() const { return *m_Pinch; }

    // The player's volumes as applied, in percent (-1: not yet).
    int AppliedPercent(int channel) const { return m_Applied[channel]; }

protected:
    void OnUpdate() override;

private:
    void ApplyVolumePreferences();
    platform::AudioMixerSnapshot& MakeSnapshot(std::string_view name, const SnapshotLevels& levels);

    platform::AudioMixer m_Mixer{"GameMixer"};
    platform::AudioMixerGroup* m_Groups[c_GroupCount] = {};
    platform::AudioMixerGroup* m_Effects = nullptr;
    int m_Applied[3] = {-1, -1, -1};
    platform::AudioMixerSnapshot* m_Normal = nullptr;
    platform::AudioMixerSnapshot* m_Battle = nullptr;
    platform::AudioMixerSnapshot* m_Pinch = nullptr;
};

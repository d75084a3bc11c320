// The one component through which the game drives the audio mixer and plays
// its interface sound effects.
//
// It moves the mixer between the Normal, Battle and Pinch snapshots with
// timed cross-fades, sets the master volume as a level from 0 to 1 (and
// fades it), and plays a sound effect of its list by index as a non-spatial
// one-shot on a source of its own that goes away when the clip has played.
// Before its first frame it is in Normal and silent, so every run fades in.
#pragma once

#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/event.h"

namespace platform {
class AudioMixer;
class AudioMixerGroup;
class AudioMixerSnapshot;
}  // namespace platform

class AudioManager : public platform::Component {
public:
    enum class SnapshotState { Normal = 0, Battle = 1, Pinch = 2 };

    static constexpr std::string_view c_MasterVolumeParameter = "MasterVolume";
    static constexpr float c_SilentDb = -80.0f;

    AudioManager() { SetReceivesUpdate(false); }

    // The mixer's "MasterVolume" in dB as it stands (not mapped back to a
    // level); -80 without a mixer.
    float MasterVolume() const;
    // Writes -80 + 80 * clamp(level, 0, 1) dB to "MasterVolume".
    void SetMasterVolume(float level);

    // Cross-fades to the snapshot of `state` over `fadeTime` seconds, starting
    // from the mixer's current values; nothing when `state` is already current,
    // so asking every frame does not restart a transition.
    void ChangeSnapshot(SnapshotState state, float fadeTime);
    SnapshotState State() const { return m_State; }

    // Master-volume fades from 0 to 1 and from 1 to 0 over `fadeSec`; the
    // caller runs them as its own routines. They neither read the current
    // volume nor stop each other.
    platform::Routine FadeInVolume(float fadeSec);
    platform::Routine FadeOutVolume(float fadeSec);

    // Plays effect `index` of the list once and returns at once; effects
    // overlap freely. An index outside the list logs "Not found SE index.".
    void PlaySE(int index);

    // Scene wiring.
    void SetAudioMixer(platform::AudioMixer* mixer) { m_AudioMixer = mixer; }
    void SetSnapshots(platform::AudioMixerSnapshot* normal, platform::AudioMixerSnapshot* battle,
                      platform::AudioMixerSnapshot* pinch);
    void SetSEList(std::vector<platform::AudioClipPtr> list) { m_SEList = std::move(list); }
    // The group the effects play through; the mixer's Master when unset.
    void SetSEOutputGroup(platform::AudioMixerGroup* group) { m_SEOutputGroup = group; }
    const std::vector<platform::AudioClipPtr>& SEList() const { return m_SEList; }

    // For observers: an effect started playing (its index), and a snapshot
    // transition started (the new state and its fade time).
    static inline platform::Event<AudioManager&, int> SEStarted;
    static inline platform::Event<AudioManager&, SnapshotState, float> SnapshotChanged;

protected:
    void OnStart() override;

private:
    platform::Routine PlaySECoroutine(int index);
    platform::AudioMixerSnapshot* GetAudioMixerSnapshot(SnapshotState state) const;

    platform::AudioMixer* m_AudioMixer = nullptr;
    SnapshotState m_State = SnapshotState::Normal;
    platform::AudioMixerSnapshot* m_NormalSnapshot = nullptr;
    platform::AudioMixerSnapshot* m_BattleSnapshot = nullptr;
    platform::AudioMixerSnapshot* m_PinchSnapshot = nullptr;
    platform::AudioMixerGroup* m_SEOutputGroup = nullptr;
    std::vector<platform::AudioClipPtr> m_SEList;
};

std::string_view SnapshotStateName(AudioManager::SnapshotState state);

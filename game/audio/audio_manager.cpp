/*
 * Drives the mixer's snapshots and master volume and plays effects through temporary sources on
 * its own object. Snapshot changes go through m_State, which filters out repeats and tells which
 * snapshot to blend from. The fades are routines that call SetMasterVolume once a frame, so two
 * running together overwrite each other's level. Without a mixer the volume and snapshot calls
 * leave the sound alone, though the state is still tracked.
 */
#include "game/audio/audio_manager.h"

#include <algorithm>
#include <array>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

float AudioManager::MasterVolume() const {
    float db = c_SilentDb;
    if (m_AudioMixer) m_AudioMixer->GetFloat(c_MasterVolumeParameter, &db);
    return db;
}

void AudioManager::SetMasterVolume(float level) {
    if (!m_AudioMixer) return;
    // Linear in decibels: level 0 gives -80, 0.5 gives -40 and 1 gives 0. The clamp also absorbs
    // the overshoot of a fade's last step.
    m_AudioMixer->SetFloat(c_MasterVolumeParameter, c_SilentDb - c_SilentDb * std::clamp(level, 0.0f, 1.0f));
}

void AudioManager::SetSnapshots(platform::AudioMixerSnapshot* normal, platform::AudioMixerSnapshot* battle,
                                platform::AudioMixerSnapshot* pinch) {
    m_NormalSnapshot = normal;
    m_BattleSnapshot = battle;
    m_PinchSnapshot = pinch;
}

void AudioManager::OnStart() {
    // Set directly, so no SnapshotChanged is raised for the starting state.
    m_State = SnapshotState::Normal;
    SetMasterVolume(0.0f);
}

void AudioManager::ChangeSnapshot(SnapshotState state, float fadeTime) {
    if (state == m_State) return;
    platform::AudioMixerSnapshot* current = GetAudioMixerSnapshot(m_State);
    platform::AudioMixerSnapshot* next = GetAudioMixerSnapshot(state);
    if (m_AudioMixer && current && next) {
        // A blend weighted wholly towards the new snapshot: the mixer starts
        // from where its values are, so a transition cut short by another one
        // carries on from there instead of jumping.
        const std::array<platform::AudioMixerSnapshot*, 2> snapshots{current, next};
        const std::array<float, 2> weights{0.0f, 1.0f};
        m_AudioMixer->TransitionToSnapshots(snapshots, weights, fadeTime);
    }
    // Reached even when no transition could start. The state is set before the event, so observers
    // asking State() get the new one.
    m_State = state;
    SnapshotChanged.Raise(*this, state, fadeTime);
}

platform::Routine AudioManager::FadeInVolume(float fadeSec) {
    float t = 0.0f;
    // Time is added before the level is set: with fadeSec 1 and frames of 0.4 s the levels are
    // 0.4, 0.8 and 1.2, the last clamped to 1. A fadeSec of 0 or less skips the loop, and with it
    // the division, leaving the volume as it was.
    while (t < fadeSec) {
        t += platform::Time::DeltaTime();
        SetMasterVolume(t / fadeSec);
        co_await platform::NextFrame();
    }
}

platform::Routine AudioManager::FadeOutVolume(float fadeSec) {
    float t = 0.0f;
    while (t < fadeSec) {
        t += platform::Time::DeltaTime();
        SetMasterVolume(1.0f - t / fadeSec);
        co_await platform::NextFrame();
    }
}

void AudioManager::PlaySE(int index) {
    StartRoutine(PlaySECoroutine(index));
}

platform::Routine AudioManager::PlaySECoroutine(int index) {
    // Negative indices are as missing as those past the end.
    if (index < 0 || static_cast<std::size_t>(index) >= m_SEList.size()) {
        platform::Log::Error("Not found SE index.");
        co_return;
    }
    const platform::AudioClipPtr& clip = m_SEList[static_cast<std::size_t>(index)];
    auto& source = GetObject().AddComponent<platform::AudioSource>();
    platform::AudioMixerGroup* group = m_SEOutputGroup;
    if (!group && m_AudioMixer) group = &m_AudioMixer->Master();
    source.SetOutputGroup(group);
    source.SetClip(clip);
    source.SetSpatialBlend(0.0f);
    source.Play();
    SEStarted.Raise(*this, index);
    // Held weakly: something else may remove the source while the clip plays.
    platform::Ref<platform::AudioSource> playing(&source);
    // A null clip waits 0 seconds, then its source is destroyed.
    co_await platform::WaitSeconds(clip ? clip->Length() : 0.0f);
    if (platform::AudioSource* s = playing.Get()) GetScene().Destroy(*s);
}

platform::AudioMixerSnapshot* AudioManager::GetAudioMixerSnapshot(SnapshotState state) const {
    switch (state) {
        case SnapshotState::Normal:
            return m_NormalSnapshot;
        case SnapshotState::Battle:
            return m_BattleSnapshot;
        case SnapshotState::Pinch:
            return m_PinchSnapshot;
    }
    return nullptr;
}

std::string_view SnapshotStateName(AudioManager::SnapshotState state) {
    switch (state) {
        case AudioManager::SnapshotState::Normal:
            return "Normal";
        case AudioManager::SnapshotState::Battle:
            return "Battle";
        case AudioManager::SnapshotState::Pinch:
            return "Pinch";
    }
    return "None";
}

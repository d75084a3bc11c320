/*
 * Plays a hover or press clip through one audio source when the gaze target raises its over or
 * down event; both handlers end in Play, which decides whether anything is heard.
 */
#include "game/audio/gaze_sounds.h"

#include "platform/audio/audio_source.h"
#include "platform/gaze/gaze_target.h"

void GazeSounds::Set(platform::AudioClipPtr hover, platform::AudioClipPtr press,
                     platform::AudioMixerGroup* group) {
    m_Hover = std::move(hover);
    m_Press = std::move(press);
    // A second call keeps the source and only replaces its clips and settings.
    if (!m_Source) m_Source = &GetObject().AddComponent<platform::AudioSource>();
    m_Source->SetOutputGroup(group);
    m_Source->SetVolume(c_Volume);
    // Heard from where the button is, but not lost when it lies off to the side.
    m_Source->SetSpatialBlend(0.6f);
    m_Source->SetDistanceRange(1.0f, 10.0f);
}

void GazeSounds::OnEnable() {
    m_Target = GetComponent<platform::GazeTarget>();
    if (!m_Target) return;
    m_Target->OnOver.Subscribe<&GazeSounds::OnOver>(this);
    m_Target->OnDown.Subscribe<&GazeSounds::OnDown>(this);
}

void GazeSounds::OnDisable() {
    if (!m_Target) return;
    m_Target->OnOver.Unsubscribe<&GazeSounds::OnOver>(this);
    m_Target->OnDown.Unsubscribe<&GazeSounds::OnDown>(this);
    m_Target = nullptr;
}

void GazeSounds::OnOver() {
    Play(m_Hover);
}

void GazeSounds::OnDown() {
    Play(m_Press);
}

void GazeSounds::Play(const platform::AudioClipPtr& clip) {
    // The condition is asked at each event, so its answer may change while the button stays
    // enabled; with none set, nothing is held back.
    if (!clip || !m_Source || !m_Source->IsActiveAndEnabled() || (m_Heard && !m_Heard())) return;
    m_Source->SetClip(clip);
    m_Source->Play();
}

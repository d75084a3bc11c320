/*
 * Polls the animator's layer 0 and plays the closing clip on the update that first finds the
 * closing state, not again while it lasts.
 */
#include "game/audio/door_sounds.h"

#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"

void DoorSounds::Set(platform::Animator& animator, platform::AudioSource& source,
                     platform::AudioClipPtr close) {
    m_Animator = &animator;
    m_Source = &source;
    m_Close = std::move(close);
    m_ClosingHash = platform::Animator::StringToHash(c_ClosingState);
}

void DoorSounds::OnUpdate() {
    if (!m_Animator) return;
    const bool closing = m_Animator->GetCurrentStateInfo(0).shortNameHash == m_ClosingHash;
    if (closing && !m_WasClosing && m_Close && m_Source && m_Source->IsActiveAndEnabled()) {
        m_Source->SetClip(m_Close);
        m_Source->Play();
    }
    // Updated even when nothing could play, so a source enabled mid-close stays silent until the
    // next close.
    m_WasClosing = closing;
}

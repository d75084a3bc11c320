/*
 * Compares each picture slot's colour with what it was a frame earlier and plays the found clip
 * when a slot turns white.
 */
#include "game/audio/result_sounds.h"

#include <algorithm>

#include "game/ui/resulut_ui_controller.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/image.h"

void ResultSounds::Set(const ResulutUIController& panel, platform::AudioClipPtr found,
                       platform::AudioMixerGroup* group) {
    m_Panel = &panel;
    m_Found = std::move(found);
    if (!m_Source) m_Source = &GetObject().AddComponent<platform::AudioSource>();
    m_Source->SetOutputGroup(group);
    // The component may have been enabled before it had a panel, so the starting state is taken
    // again here.
    OnEnable();
}

bool ResultSounds::Lit(std::size_t slot) const {
    const platform::Image* image = m_Panel->DropImages()[slot];
    return image && image->GetColor() == platform::Color::White();
}

void ResultSounds::OnEnable() {
    if (!m_Panel) return;
    // Slots already lit at this point become the baseline and do not chime.
    for (std::size_t i = 0; i < std::min(m_Panel->DropImages().size(), c_MaxSlots); ++i)
        m_Lit[i] = Lit(i);
}

void ResultSounds::OnUpdate() {
    if (!m_Panel) return;
    for (std::size_t i = 0; i < std::min(m_Panel->DropImages().size(), c_MaxSlots); ++i) {
        const bool lit = Lit(i);
        if (lit && !m_Lit[i] && m_Found && m_Source && m_Source->IsActiveAndEnabled()) {
            m_Source->SetClip(m_Found);
            m_Source->Play();
        }
        // Stored even when nothing could be played, so a missed chime does not sound late.
        m_Lit[i] = lit;
    }
}

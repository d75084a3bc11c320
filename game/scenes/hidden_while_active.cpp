/*
 * Each update shows one object exactly while another is inactive in the hierarchy.
 */
#include "game/scenes/hidden_while_active.h"

#include "platform/core/scene_object.h"

void HiddenWhileActive::OnUpdate() {
    if (!m_Hidden || !m_Hider) return;
    const bool show = !m_Hider->ActiveInHierarchy();
    if (m_Hidden->ActiveSelf() != show) m_Hidden->SetActive(show);
}

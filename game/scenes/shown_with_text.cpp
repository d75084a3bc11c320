/*
 * Looks both components up once, then compares the wanted state with the image's and calls
 * SetEnabled only when they differ.
 */
#include "game/scenes/shown_with_text.h"

#include "platform/ui/image.h"
#include "platform/ui/text.h"

void ShownWithText::OnStart() {
    m_Image = GetComponent<platform::Image>();
    m_Text = GetComponent<platform::Text>();
    OnUpdate();
}

void ShownWithText::OnUpdate() {
    if (!m_Image || !m_Text) return;
    const bool shown = m_Text->Enabled() && !m_Text->GetText().empty();
    if (m_Image->Enabled() != shown) m_Image->SetEnabled(shown);
}

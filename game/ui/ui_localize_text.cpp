/*
 * Applies the Japanese text and font size at creation, testing each separately, so that either can
 * be given without the other.
 */
#include "game/ui/ui_localize_text.h"

#include "platform/core/log.h"
#include "platform/device/system_language.h"
#include "platform/ui/text.h"

using namespace platform;

void UILocalizeText::OnCreate() {
    m_Text = GetComponent<Text>();
    if (!m_Text) {
        Log::Warning("UILocalizeText on " + GetObject().Path() + " has no text to localise");
        return;
    }
    if (!SystemLanguage::IsJapanese()) return;
    if (!m_JpText.empty()) m_Text->SetText(m_JpText);
    if (m_JpFontSize != 0) m_Text->SetFontSize(m_JpFontSize);
}

/*
 * Moves a text to the right each frame and returns it to its rest position once x exceeds the
 * text's width. That width follows from textByteCount, so text changes go through ChangeText,
 * which measures again and restarts the scroll.
 */
#include "game/ui/ui_auto_scroll_text.h"

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/data/shift_jis.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

using namespace platform;

void UIAutoScrollText::OnCreate() {
    m_Text = GetComponent<Text>();
    m_RectTransform = GetComponent<RectTransform>();
    if (!m_Text || !m_RectTransform) {
        Log::Warning("UIAutoScrollText on " + GetObject().Path() +
                     " needs a text and a rect transform on the same object; it stays still");
        // OnUpdate uses the rect transform without a check, so it must not run here.
        SetEnabled(false);
        return;
    }
    // Must be stored before SetTextLength, which moves the text to it.
    m_FirstPositionX = m_RectTransform->LocalPosition().x;
    SetTextLength();
}

void UIAutoScrollText::SetTextLength() {
    if (!m_Text || !m_RectTransform) return;
    Vector3 position = m_RectTransform->LocalPosition();
    position.x = m_FirstPositionX;
    m_RectTransform->SetLocalPosition(position);

    // Two ASCII letters and one full-width character make 4 bytes, a width of 368.
    textByteCount = static_cast<int>(ShiftJisByteLength(m_Text->GetText()));

    Vector2 size = m_RectTransform->SizeDelta();
    size.x = Width();
    m_RectTransform->SetSizeDelta(size);
}

void UIAutoScrollText::ChangeText(std::string text) {
    if (m_Text) m_Text->SetText(std::move(text));
    SetTextLength();
}

void UIAutoScrollText::OnUpdate() {
    Vector3 position = m_RectTransform->LocalPosition();
    position.x += Time::DeltaTime() * m_MoveSpeed;
    if (position.x > Width()) position.x = m_FirstPositionX;
    m_RectTransform->SetLocalPosition(position);
}

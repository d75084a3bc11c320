// Scrolls a text sideways without end, like a ticker. The text's rectangle
// is as wide as the text is long in Shift_JIS bytes, so a full-width
// character takes twice the room of an ASCII one; a character that code page
// cannot encode counts as one byte.
//
// Each frame the rectangle moves right; once its local x has passed the
// rectangle's own width it jumps back to where it stood at rest. The test
// compares the position itself with the width, not the distance travelled.
//
// The scene object must carry a Text and a RectTransform, added before this
// component.
#pragma once

#include <string>

#include "platform/core/component.h"

namespace platform {
class RectTransform;
class Text;
}  // namespace platform

class UIAutoScrollText : public platform::Component {
public:
    // Puts the text back at its first position and sizes it to the current text.
    void SetTextLength();
    void ChangeText(std::string text);

    int TextByteCount() const { return textByteCount; }
    float FirstPositionX() const { return m_FirstPositionX; }
    float Width() const { return static_cast<float>(textByteCount) * c_OneByteWidth; }

    static constexpr float c_OneByteWidth = 92.0f;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::Text* m_Text = nullptr;
    platform::RectTransform* m_RectTransform = nullptr;
    int textByteCount = 0;
    const float m_MoveSpeed = 250.0f;
    float m_FirstPositionX = 0.0f;
};

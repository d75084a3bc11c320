// Swaps a text and its font size for their Japanese forms, once, when the
// component is created on a device whose system language is Japanese. An
// empty Japanese text keeps the scene's text; a font size of 0 keeps the
// scene's size. Any other language leaves both as they are.
//
// The scene object must carry a Text added before this component. Give the
// Japanese forms to the constructor (or set them inside a scene build) so
// that they are in place when the component is created.
#pragma once

#include <string>

#include "platform/core/component.h"

namespace platform {
class Text;
}  // namespace platform

class UILocalizeText : public platform::Component {
public:
    UILocalizeText() { SetReceivesUpdate(false); }
    explicit UILocalizeText(std::string jpText, int jpFontSize = 0)
        : m_JpText(std::move(jpText)), m_JpFontSize(jpFontSize) {
        SetReceivesUpdate(false);
    }

    const std::string& JpText() const { return m_JpText; }
    void SetJpText(std::string text) { m_JpText = std::move(text); }
    int JpFontSize() const { return m_JpFontSize; }
    void SetJpFontSize(int size) { m_JpFontSize = size; }

protected:
    void OnCreate() override;

private:
    platform::Text* m_Text = nullptr;
    std::string m_JpText;
    int m_JpFontSize = 0;
};

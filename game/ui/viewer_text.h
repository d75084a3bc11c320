// A text with a second form for the one button of a phone in a viewer (the
// Viewer controller), which has no touchpad to press or swipe: while that
// is the controller the text reads its viewer form, otherwise the scene's
// form, each in the system language. Only texts that name the touchpad or a
// swipe carry one.
//
// The scene object must carry a Text, and a UILocalizeText when it has a
// Japanese form, both added before this component.
#pragma once

#include <string>

#include "platform/core/component.h"

namespace platform {
class Text;
}  // namespace platform

class ViewerText : public platform::Component {
public:
    ViewerText(std::string english, std::string japanese)
        : m_ViewerEnglish(std::move(english)), m_ViewerJapanese(std::move(japanese)) {}

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::Text* m_Text = nullptr;
    std::string m_ViewerEnglish;
    std::string m_ViewerJapanese;
    std::string m_Scene;  // the scene's form, localised
    bool m_Viewer = false;
};

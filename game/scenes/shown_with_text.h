// Shows the image on its object only while the text there shows something:
// a backing panel that comes and goes with its message.
#pragma once

#include "platform/core/component.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

class ShownWithText : public platform::Component {
protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    platform::Image* m_Image = nullptr;
    const platform::Text* m_Text = nullptr;
};

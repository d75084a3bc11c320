// The opacity of a whole panel and everything below it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class CanvasGroup : public Component {
public:
    CanvasGroup() { SetReceivesUpdate(false); }

    float Alpha() const { return m_Alpha; }
    void SetAlpha(float alpha) { m_Alpha = math::Clamp01(alpha); }

private:
    float m_Alpha = 1.0f;
};

}  // namespace platform

// A radial selection indicator around the reticle: shown, hidden and filled
// from 0 to 1. The game keeps it hidden.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class SelectionRing : public Component {
public:
    SelectionRing() { SetReceivesUpdate(false); }

    void Show() { m_Visible = true; }
    void Hide() { m_Visible = false; }
    bool IsVisible() const { return m_Visible; }
    float Fill() const { return m_Fill; }
    void SetFill(float fill) { m_Fill = math::Clamp01(fill); }

private:
    bool m_Visible = true;
    float m_Fill = 0.0f;
};

}  // namespace platform

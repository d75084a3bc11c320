// Fades a panel in or out through the canvas alpha of its object, as
// routines, or hides it at once. The fade runs linearly from the alpha the
// panel has when it starts, over the share of the duration that is left.
#pragma once

#include "platform/core/component.h"
#include "platform/ui/canvas_group.h"

namespace platform {

class PanelFader : public Component {
public:
    PanelFader() { SetReceivesUpdate(false); }

    float FadeDuration() const { return m_FadeDuration; }
    void SetFadeDuration(float seconds) { m_FadeDuration = seconds; }

    Routine FadeIn();
    Routine FadeOut();
    // Alpha 0 at once.
    void Hide();
    float Alpha() const;

protected:
    void OnCreate() override;

private:
    Routine FadeTo(float target);
    CanvasGroup& Group();

    CanvasGroup* m_CanvasGroup = nullptr;
    float m_FadeDuration = 0.5f;
};

}  // namespace platform

#include "platform/gaze/panel_fader.h"

#include <cmath>

#include "platform/core/time.h"

namespace platform {

void PanelFader::OnCreate() {
    Group();
}

CanvasGroup& PanelFader::Group() {
    // Looked up lazily too: a fade can be started (by another component's
    // routine) before this panel's object has ever been active.
    if (!m_CanvasGroup) {
        m_CanvasGroup = GetComponent<CanvasGroup>();
        if (!m_CanvasGroup) m_CanvasGroup = &GetObject().AddComponent<CanvasGroup>();
    }
    return *m_CanvasGroup;
}

float PanelFader::Alpha() const {
    return m_CanvasGroup ? m_CanvasGroup->Alpha() : 1.0f;
}

void PanelFader::Hide() {
    Group().SetAlpha(0);
}

Routine PanelFader::FadeIn() {
    return FadeTo(1.0f);
}
Routine PanelFader::FadeOut() {
    return FadeTo(0.0f);
}

Routine PanelFader::FadeTo(float target) {
    CanvasGroup& group = Group();
    const float start = group.Alpha();
    const float distance = std::abs(target - start);
    const float duration = m_FadeDuration * distance;
    if (duration <= 0.0f) {
        group.SetAlpha(target);
        co_return;
    }
    // Seconds are summed in double and compared with a little slack, so a
    // fade of one second at 60 frames per second takes 60 frames, not 61.
    double t = 0;
    while (t + 1e-6 < duration) {
        co_await NextFrame();
        t += Time::DeltaTime();
        group.SetAlpha(start + (target - start) * std::min(1.0f, static_cast<float>(t / duration)));
    }
    group.SetAlpha(target);
}

}  // namespace platform

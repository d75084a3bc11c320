// Fades the whole view to a colour (out) or back from it (in), as
// routines. The renderer draws Alpha() of FadeColor() over everything; when
// asked, the master audio follows the fade through the listener's volume.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

class CameraFader : public Component {
public:
    CameraFader() { SetReceivesUpdate(false); }

    float FadeDuration() const { return m_FadeDuration; }
    void SetFadeDuration(float seconds) { m_FadeDuration = seconds; }
    const Color& FadeColor() const { return m_FadeColor; }
    void SetFadeColor(const Color& color) { m_FadeColor = color; }

    // 0: the view is clear, 1: fully covered.
    float Alpha() const { return m_Alpha; }
    // The level that audio following the fade should have (1 - alpha while
    // the fade drives audio, else 1).
    float AudioLevel() const { return m_AudioLevel; }

    Routine FadeOut(bool fadeAudio);
    Routine FadeIn(bool fadeAudio);

private:
    Routine FadeTo(float target, bool fadeAudio);

    float m_FadeDuration = 1.0f;
    Color m_FadeColor = Color::Black();
    float m_Alpha = 0.0f;
    float m_AudioLevel = 1.0f;
};

}  // namespace platform

#include "platform/gaze/camera_fader.h"

#include <algorithm>

#include "platform/core/time.h"

namespace platform {

Routine CameraFader::FadeOut(bool fadeAudio) {
    return FadeTo(1.0f, fadeAudio);
}
Routine CameraFader::FadeIn(bool fadeAudio) {
    return FadeTo(0.0f, fadeAudio);
}

Routine CameraFader::FadeTo(float target, bool fadeAudio) {
    const float start = m_Alpha;
    // Summed in double with a little slack: a one-second fade is 60 frames at 60 fps.
    double t = 0;
    while (t + 1e-6 < m_FadeDuration) {
        co_await NextFrame();
        t += Time::DeltaTime();
        m_Alpha = start + (target - start) * std::min(1.0f, static_cast<float>(t / m_FadeDuration));
        if (fadeAudio) m_AudioLevel = 1.0f - m_Alpha;
    }
    m_Alpha = target;
    if (fadeAudio) m_AudioLevel = 1.0f - m_Alpha;
}

}  // namespace platform

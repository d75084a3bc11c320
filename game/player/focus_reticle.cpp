#include "game/player/focus_reticle.h"

#include "platform/gaze/gaze_raycaster.h"
#include "platform/ui/image.h"

void FocusReticle::OnUpdate() {
    platform::Image* image = GetImage();
    if (!image) return;
    const bool focused = m_EyeRaycaster && m_EyeRaycaster->CurrentInteractible() && !IsPlaying();
    image->SetColor(focused ? m_FocusColor : platform::Color::White());
}

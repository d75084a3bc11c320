/*
 * Fades the reticle's hit and kill marks by age. OnHit only stores times and whether the head was
 * hit; OnUpdate works out colour, alpha and size from them each frame, so a new hit simply
 * restarts the fade.
 */
#include "game/ui/hit_marker_controller.h"

#include <algorithm>

#include "game/weapons/weapon_controller.h"
#include "platform/core/time.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

using platform::Color;

namespace {

constexpr Color c_Body{1.0f, 1.0f, 1.0f, 1};
constexpr Color c_Head{1.0f, 0.6f, 0.12f, 1};
constexpr Color c_Kill{1.0f, 0.16f, 0.12f, 1};

// What is left of a mark shown at `at` that fades over `seconds`.
float Left(double at, float seconds) {
    // A hit 0.05 seconds old with a 0.2 second fade gives 0.75. The far-past starting times clamp
    // to 0, so no mark shows before the first hit.
    return std::clamp(1.0f - static_cast<float>(platform::Time::Now() - at) / seconds, 0.0f, 1.0f);
}

}  // namespace

void HitMarkerController::OnEnable() {
    WeaponController::HitDealt.Subscribe<&HitMarkerController::OnHit>(this);
}

void HitMarkerController::OnDisable() {
    WeaponController::HitDealt.Unsubscribe<&HitMarkerController::OnHit>(this);
}

void HitMarkerController::OnHit(WeaponController&, bool head, bool killed) {
    m_HitAt = platform::Time::Now();
    m_Head = head;
    // A later hit that does not kill leaves the kill mark fading on its own time.
    if (killed) m_KillAt = m_HitAt;
}

void HitMarkerController::OnUpdate() {
    const References& r = m_References;
    if (r.hit) {
        Color colour = m_Head ? c_Head : c_Body;
        colour.a = Left(m_HitAt, c_HitSeconds);
        r.hit->SetColor(colour);
    }
    if (r.hitRect) {
        const float side = m_Head ? c_HeadHitSize : c_HitSize;
        r.hitRect->SetSizeDelta({side, side});
    }
    if (r.kill) {
        Color colour = c_Kill;
        colour.a = Left(m_KillAt, c_KillSeconds);
        r.kill->SetColor(colour);
    }
}

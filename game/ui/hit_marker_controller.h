// The reticle's answer to a shot that lands: for a moment after a shot
// damages an enemy a mark of four strokes frames the reticle, larger and
// orange for a head hit; a shot that kills shows the kill confirm, a red
// mark that stays a little longer. The marks are children of the reticle's
// mark, drawn with it at a fixed size in view and clear of its middle, so
// they never cover what the player aims at.
#pragma once

#include "platform/core/component.h"

namespace platform {
class Image;
class RectTransform;
}  // namespace platform

class WeaponController;

class HitMarkerController : public platform::Component {
public:
    // Seconds each mark takes to fade, and its size in the reticle's units
    // (milliradians of view).
    static constexpr float c_HitSeconds = 0.2f;
    static constexpr float c_KillSeconds = 0.5f;
    static constexpr float c_HitSize = 40;
    static constexpr float c_HeadHitSize = 54;

    // Scene wiring: the hit's mark and the kill's.
    struct References {
        platform::Image* hit = nullptr;
        platform::RectTransform* hitRect = nullptr;
        platform::Image* kill = nullptr;
    };
    void SetReferences(const References& references) { m_References = references; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void OnHit(WeaponController& weapon, bool head, bool killed);

    References m_References;
    double m_HitAt = -1e9;
    double m_KillAt = -1e9;
    bool m_Head = false;
};

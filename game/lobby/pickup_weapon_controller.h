// One weapon display of the lobby. Lit while the player looks at it (unless
// it is the one selected), and pressed with the touchpad to open the weapon
// window for its weapon. While its weapon is the one chosen for the window,
// the display's parent object slides to a fixed active position, and back to
// where it rested when another weapon is chosen or the window closes.
#pragma once

#include "game/lobby/highlight_system.h"
#include "platform/core/math.h"

namespace platform {
class GazeTarget;
}

class PickupWeaponController : public HighlightSystem {
public:
    int WeaponID() const { return m_WeaponID; }
    // Scene value: the weapon shown (weapon ID).
    void SetWeaponID(int weaponID) { m_WeaponID = weaponID; }
    bool IsSelected() const { return m_IsSelected; }

    // Selects or deselects the display and starts its slide; a slide already
    // running is not stopped.
    void ChangeActive(bool isActive);
    void HighlightStart();
    void HighlightStop();
    void HandleDown();
    // Slides the parent object to `targetPositon` (parent-local) over `time`
    // seconds, each frame from where it stands, landing on the target.
    platform::Routine MoveToPosition(platform::Vector3 targetPositon, float time);

    const platform::Color& TintColor() const { return m_TintColor; }
    float MovingSec() const { return m_MovingSec; }
    const platform::Vector3& InitializePosition() const { return m_InitializePosition; }
    const platform::Vector3& ActivePosition() const { return m_ActivePosition; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

private:
    platform::Transform* SlidingTransform() const;

    platform::GazeTarget* m_InteractiveItem = nullptr;
    int m_WeaponID = 0;
    const platform::Color m_TintColor{5.0f, 5.0f, 5.0f, 1.0f};
    const float m_MovingSec = 1.3f;
    platform::Vector3 m_InitializePosition{0, 0, 0};
    const platform::Vector3 m_ActivePosition{0.337f, 1.1f, -0.65f};
    bool m_IsSelected = false;
};

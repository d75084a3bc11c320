// The magazine's count on the weapon itself, as VR shooters show it: a small
// screen at the back of the gun with the rounds left, a bar under them and a
// word when it matters. The count turns amber and says "LOW" when a quarter
// of the magazine or less is left, red and "RELOAD" when it is empty; while
// a reload (or a shotgun's shell) is under way the bar shows how far it has
// come and the screen says "RELOADING". A melee weapon, whose magazine never
// runs dry, shows "∞".
//
// The screen hangs on the weapon's model, so it moves with the gun's kick
// and reload, as the object "AmmoScreen" (where the weapon model's node
// "AmmoDisplay" is). Held in the left hand, where the weapon rig is mirrored, it
// turns itself back so that it still reads.
//
// It follows its weapon's shots and reloads as they happen, and the reload's
// progress every frame. Texts change only when what they show does; a
// steady frame allocates nothing.
#pragma once

#include <cstdint>

#include "platform/core/component.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

class WeaponController;

class AmmoDisplayController : public platform::Component {
public:
    enum class Look : std::uint8_t { Normal, Low, Empty, Reloading, Endless };

    // A quarter of the magazine or less (and at least one round) is low.
    static constexpr float c_LowShare = 0.25f;

    // Scene wiring.
    struct References {
        const WeaponController* weapon = nullptr;
        platform::Text* count = nullptr;
        platform::Text* status = nullptr;
        platform::Image* bar = nullptr;
    };
    void SetReferences(const References& references) { m_References = references; }

    // What the screen shows for this weapon now.
    static Look LookOf(const WeaponController& weapon);
    Look Shown() const { return m_Look; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void OnWeaponEvent(WeaponController& weapon);
    void Refresh();
    void Show(Look look, int remain);

    References m_References;
    Look m_Look = Look::Normal;
    int m_ShownRemain = -1;
    bool m_Drawn = false;
};

// The muzzle flash's own display time. The weapon takes a flash from its
// pool for every shot but never hands it back, so each flash gives itself
// back to its pool a short time after it was taken.
//
// The wait is a routine of the flash itself and starts each time the flash
// becomes active. When the weapon is switched out while a flash is showing,
// the flash goes inactive with it and the wait ends; switching the weapon in
// again shows the flash once more for its display time before it returns.
#pragma once

#include "platform/core/component.h"

namespace platform {
class InstancePool;
}

class MuzzleFlashController : public platform::Component {
public:
    static constexpr float c_DefaultDisplaySec = 0.05f;

    MuzzleFlashController() { SetReceivesUpdate(false); }

    // Scene wiring: the pool this flash belongs to and how long it shows.
    void SetPool(platform::InstancePool* pool) { m_Pool = pool; }
    void SetDisplaySec(float seconds) { m_DisplaySec = seconds; }
    float DisplaySec() const { return m_DisplaySec; }

protected:
    void OnEnable() override;

private:
    platform::Routine ReturnAfterDisplay();

    platform::InstancePool* m_Pool = nullptr;
    float m_DisplaySec = c_DefaultDisplaySec;
};

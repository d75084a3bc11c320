// An ejected shell case: thrown out of the weapon's ejector when a shot is
// fired, it tumbles under gravity, bounces once off the floor, and gives
// itself back to its pool after c_LifeSec. Only looks: nothing collides with it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {
class InstancePool;
}

class ShellCaseController : public platform::Component {
public:
    static constexpr float c_LifeSec = 0.9f;

    void SetPool(platform::InstancePool* pool) { m_Pool = pool; }
    // Sets it off from where it stands with this velocity (world units per second).
    void Throw(const platform::Vector3& velocity);

protected:
    void OnUpdate() override;

private:
    platform::InstancePool* m_Pool = nullptr;
    platform::Vector3 m_Velocity{0, 0, 0};
    platform::Quaternion m_Spin{1, 0, 0, 0};  // turn per frame at 60 Hz
    float m_Age = 0;
    bool m_Bounced = false;
};

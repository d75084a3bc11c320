// Gives a pooled effect object back to its pool after a fixed time.
//
// Whoever takes the object from a pool starts ReturnObjectPool as a routine
// of its own, so the return belongs to the starter: deactivating the effect
// does not cancel it, while deactivating or destroying the starter does.
#pragma once

#include "platform/core/component.h"
#include "platform/gaze/instance_pool.h"

class AutoReturnPool : public platform::Component {
public:
    AutoReturnPool() { SetReceivesUpdate(false); }

    float DestroySec() const { return m_DestroySec; }
    void SetDestroySec(float seconds) { m_DestroySec = seconds; }

    platform::Routine ReturnObjectPool(platform::InstancePool* objectPool);

private:
    float m_DestroySec = 2.0f;
};

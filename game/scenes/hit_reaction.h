// An enemy's flinch at a hit: on every hit it takes while walking or winding
// up, its animator gets the hit trigger (AnimatorContent::c_HitTrigger), and
// the controller plays the kind's "Hit" clip from there. A hit during the
// blow or the fall sets nothing, so no flinch is left over for later.
//
// It sits on the enemy's root beside the EnemyController and listens to its
// Damaged signal; the enemy itself knows nothing of it.
#pragma once

#include "platform/core/component.h"

namespace platform {
class Animator;
}

class EnemyController;

class HitReaction : public platform::Component {
public:
    HitReaction() { SetReceivesUpdate(false); }

    // The kind's idle or wind-up state, the other state a flinch plays from.
    void SetIdleState(const char* name) { m_IdleState = name; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void HandleDamaged(EnemyController& enemy, float damage, float life);

    EnemyController* m_Enemy = nullptr;
    platform::Animator* m_Animator = nullptr;
    const char* m_IdleState = "Idle";
};

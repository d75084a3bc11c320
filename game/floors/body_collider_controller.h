// The body-part tag on each hit collider of an enemy: which part it is and
// which enemy it belongs to. The weapon reads both for the collider under
// the gaze ray.
#pragma once

#include "platform/core/component.h"

class EnemyController;

class BodyColliderController : public platform::Component {
public:
    enum class BodyParts { None = 0, Head = 1, Arm = 2, Body = 3, Leg = 4 };

    BodyColliderController() { SetReceivesUpdate(false); }

    BodyParts CurrentBodyParts() const { return m_BodyParts; }
    EnemyController* CurrentEnemyController() const { return m_EnemyController; }

    // Scene wiring.
    void SetBodyParts(BodyParts parts) { m_BodyParts = parts; }
    void SetEnemyController(EnemyController* enemy) { m_EnemyController = enemy; }

private:
    BodyParts m_BodyParts = BodyParts::None;
    EnemyController* m_EnemyController = nullptr;
};

/*
 * Passes raycasts and gravity settings from game code on to the one shared PhysicsWorld and keeps
 * no state of its own.
 */
#include "platform/physics/physics.h"

#include "platform/physics/physics_world.h"

namespace platform {

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit,
                      TriggerQuery triggers) {
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, hit,
                                       triggers == TriggerQuery::Collide);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                      TriggerQuery triggers) {
    // Runs the same full search for the nearest collider; the caller learns just whether there was
    // one.
    RaycastHit ignored;
    return Raycast(origin, direction, maxDistance, ignored, triggers);
}

Vector3 Physics::Gravity() {
    return PhysicsWorld::Get().Gravity();
}

void Physics::SetGravity(const Vector3& gravity) {
    PhysicsWorld::Get().SetGravity(gravity);
}

}  // namespace platform

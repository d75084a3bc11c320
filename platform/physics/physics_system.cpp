/*
 * Advances the shared PhysicsWorld one step for the given scene, by the frame time.
 */
#include "platform/physics/physics_system.h"

#include "platform/core/time.h"
#include "platform/physics/physics_world.h"

namespace platform {

void PhysicsSystem::RunFrame(Scene& scene) {
    PhysicsWorld::Get().Step(scene, Time::DeltaTime());
}

}  // namespace platform

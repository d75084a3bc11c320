// Scene queries and physics settings, for game code.
#pragma once

#include <limits>

#include "platform/core/math.h"
#include "platform/physics/raycast_hit.h"

namespace platform {

class Physics {
public:
    enum class TriggerQuery { Ignore, Collide };

    static constexpr float c_Infinity = std::numeric_limits<float>::infinity();

    // The nearest collider that the ray enters within maxDistance (inclusive),
    // among the active, enabled colliders, with their transforms as they are
    // at the moment of the call. A collider the ray starts inside is not hit.
    // Equal distances go to the collider enabled first. `direction` need not
    // be of unit length; a zero direction hits nothing. Allocates nothing.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, RaycastHit& hit,
                        TriggerQuery triggers = TriggerQuery::Ignore);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = c_Infinity,
                        TriggerQuery triggers = TriggerQuery::Ignore);

    // Used by bodies that use gravity; (0, -9.81, 0) to begin with.
    static Vector3 Gravity();
    static void SetGravity(const Vector3& gravity);
};

}  // namespace platform

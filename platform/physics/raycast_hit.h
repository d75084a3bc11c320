// What a raycast found.
#pragma once

#include "platform/core/math.h"

namespace platform {

class Collider;
class Rigidbody;
class SceneObject;

struct RaycastHit {
    Collider* collider = nullptr;
    // The collider's own object (a body part, not the body that carries it).
    SceneObject* object = nullptr;
    // The collider's body, or null for a static collider.
    Rigidbody* rigidbody = nullptr;
    Vector3 point{0, 0, 0};
    // The outward surface normal at the point.
    Vector3 normal{0, 0, 0};
    float distance = 0;
};

}  // namespace platform

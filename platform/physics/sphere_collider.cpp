/*
 * Turns the local radius into a world sphere: radius 0.5 under scale (1, 2, 3) gives 1.5, and the
 * radius's sign is dropped.
 */
#include "platform/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

namespace platform {

void SphereCollider::MakeShape(const Frame& frame, geometry::WorldShape& out) const {
    out.kind = geometry::ShapeKind::Sphere;
    out.center = frame.center;
    out.radius = std::abs(m_Radius) * std::max({frame.scale.x, frame.scale.y, frame.scale.z});
}

float SphereCollider::Reach() const {
    return std::abs(m_Radius);
}

}  // namespace platform

#include "platform/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

namespace platform {

geometry::WorldShape CapsuleCollider::WorldShape() const {
    const Frame f = WorldFrame();
    const int along = static_cast<int>(m_Direction);
    const float across = std::max(f.scale[(along + 1) % 3], f.scale[(along + 2) % 3]);
    const float radius = std::abs(m_Radius) * across;
    const float halfSegment = std::max(std::abs(m_Height) * f.scale[along] * 0.5f - radius, 0.0f);
    Vector3 unit(0, 0, 0);
    unit[along] = 1;
    const Vector3 offset = f.rotation * unit * halfSegment;
    return geometry::MakeCapsule(f.center - offset, f.center + offset, radius);
}

}  // namespace platform

/*
 * Turns radius, height and axis into a world-space segment with a radius, and gives the unscaled
 * reach from the centre.
 */
#include "platform/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

namespace platform {

void CapsuleCollider::MakeShape(const Frame& frame, geometry::WorldShape& out) const {
    const int along = static_cast<int>(m_Direction);
    // The larger of the two cross scales keeps the section round. For Y (1) the indices are 2 and
    // 0.
    const float across = std::max(frame.scale[(along + 1) % 3], frame.scale[(along + 2) % 3]);
    const float radius = std::abs(m_Radius) * across;
    // With height 2, radius 0.5 and scale 1 this is 1 - 0.5 = 0.5.
    const float halfSegment = std::max(std::abs(m_Height) * frame.scale[along] * 0.5f - radius, 0.0f);
    // The frame's rotation is of unit length: the axis is a column of its matrix.
    const Vector3 offset = glm::mat3_cast(frame.rotation)[along] * halfSegment;
    out.kind = geometry::ShapeKind::Capsule;
    out.a = frame.center - offset;
    out.b = frame.center + offset;
    out.center = frame.center;
    out.radius = radius;
}

float CapsuleCollider::Reach() const {
    return std::max(std::abs(m_Height) * 0.5f, std::abs(m_Radius));
}

}  // namespace platform

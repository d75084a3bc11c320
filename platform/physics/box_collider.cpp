#include "platform/physics/box_collider.h"

namespace platform {

void BoxCollider::MakeShape(const Frame& frame, geometry::WorldShape& out) const {
    // The frame's rotation is of unit length: its matrix's columns are the axes.
    const glm::mat3 axes = glm::mat3_cast(frame.rotation);
    out.kind = geometry::ShapeKind::Box;
    out.center = frame.center;
    out.axis[0] = axes[0];
    out.axis[1] = axes[1];
    out.axis[2] = axes[2];
    out.half = glm::abs(m_Size) * frame.scale * 0.5f;
}

float BoxCollider::Reach() const {
    return glm::length(m_Size) * 0.5f;
}

}  // namespace platform

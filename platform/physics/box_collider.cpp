#include "platform/physics/box_collider.h"

namespace platform {

geometry::WorldShape BoxCollider::WorldShape() const {
    const Frame f = WorldFrame();
    return geometry::MakeBox(f.center, f.rotation, glm::abs(m_Size) * f.scale * 0.5f);
}

}  // namespace platform

#include "platform/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

namespace platform {

geometry::WorldShape SphereCollider::WorldShape() const {
    const Frame f = WorldFrame();
    return geometry::MakeSphere(f.center, std::abs(m_Radius) * std::max({f.scale.x, f.scale.y, f.scale.z}));
}

}  // namespace platform

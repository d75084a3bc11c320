// A sphere collider: a centre and a radius in the object's local space.
#pragma once

#include "platform/physics/collider.h"

namespace platform {

class SphereCollider : public Collider {
public:
    float Radius() const { return m_Radius; }
    void SetRadius(float radius) {
        m_Radius = radius;
        ShapeChanged();
    }

protected:
    void MakeShape(const Frame& frame, geometry::WorldShape& out) const override;
    float Reach() const override;

private:
    float m_Radius = 0.5f;
};

}  // namespace platform

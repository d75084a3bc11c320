// A box collider: a centre and the full size along each local axis.
#pragma once

#include "platform/physics/collider.h"

namespace platform {

class BoxCollider : public Collider {
public:
    const Vector3& Size() const { return m_Size; }
    void SetSize(const Vector3& size) {
        m_Size = size;
        ShapeChanged();
    }

protected:
    void MakeShape(const Frame& frame, geometry::WorldShape& out) const override;
    float Reach() const override;

private:
    Vector3 m_Size{1, 1, 1};
};

}  // namespace platform

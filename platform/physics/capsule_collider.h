// A capsule collider: a cylinder with hemispherical ends along one local axis.
// The height is the whole length, ends included; a height of at most twice
// the radius leaves a sphere.
#pragma once

#include "platform/physics/collider.h"

namespace platform {

class CapsuleCollider : public Collider {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };

    float Radius() const { return m_Radius; }
    void SetRadius(float radius) {
        m_Radius = radius;
        ShapeChanged();
    }
    float Height() const { return m_Height; }
    void SetHeight(float height) {
        m_Height = height;
        ShapeChanged();
    }
    Axis Direction() const { return m_Direction; }
    void SetDirection(Axis axis) {
        m_Direction = axis;
        ShapeChanged();
    }

protected:
    void MakeShape(const Frame& frame, geometry::WorldShape& out) const override;
    float Reach() const override;

private:
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    Axis m_Direction = Axis::Y;
};

}  // namespace platform

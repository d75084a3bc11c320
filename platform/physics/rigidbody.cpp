/*
 * Accumulates pushes between physics steps as one force and one momentum sum, then turns both into
 * velocity and position in a single step and empties them.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>

#include "platform/physics/physics_world.h"

namespace platform {

Rigidbody::Rigidbody() {
    SetReceivesUpdate(false);
}

void Rigidbody::SetMass(float mass) {
    m_Mass = std::max(mass, c_MinMass);
}

void Rigidbody::SetDrag(float drag) {
    m_Drag = std::max(drag, 0.0f);
}

// Velocity is kept, so a body made non-kinematic again carries on with it.
void Rigidbody::SetIsKinematic(bool kinematic) {
    m_IsKinematic = kinematic;
    if (kinematic) {
        m_Force = Vector3(0);
        m_Impulse = Vector3(0);
    }
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (m_IsKinematic) return;
    m_Resting = false;
    switch (mode) {
        case ForceMode::Force:
            m_Force += force;
            break;
        case ForceMode::Acceleration:
            // Integrate divides by mass again: at mass 2, an acceleration of 3 is stored as 6 and
            // comes back as 3.
            m_Force += force * m_Mass;
            break;
        case ForceMode::Impulse:
            m_Impulse += force;
            break;
        case ForceMode::VelocityChange:
            m_Impulse += force * m_Mass;
            break;
    }
}

void Rigidbody::Integrate(float dt, const Vector3& gravity) {
    if (m_IsKinematic) return;
    const Vector3 acceleration = m_Force / m_Mass + (m_UseGravity ? gravity : Vector3(0));
    m_Velocity = (m_Velocity + acceleration * dt + m_Impulse / m_Mass) / (1.0f + m_Drag * dt);
    const bool pushed = acceleration != Vector3(0) || m_Impulse != Vector3(0);
    // A push is exempt, or a weak one could never build up speed: 0.001 over 0.016 s gives only
    // 0.000016, below c_RestSpeed.
    if (!pushed && glm::dot(m_Velocity, m_Velocity) < c_RestSpeed * c_RestSpeed) m_Velocity = Vector3(0);
    // A lasting force must therefore be added again before each step.
    m_Force = Vector3(0);
    m_Impulse = Vector3(0);
    m_Resting = m_Velocity == Vector3(0) && !m_UseGravity;
    if (m_Velocity != Vector3(0) && dt > 0) {
        Transform& t = GetTransform();
        t.SetPosition(t.Position() + m_Velocity * dt);
    }
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Get().Add(*this);
}

void Rigidbody::OnDisable() {
    PhysicsWorld::Get().Remove(*this);
}

}  // namespace platform

// A rigid body: moves its object by the forces added to it.
//
// Each physics step (once per frame, see physics_system.h) integrates the
// body by semi-implicit Euler with linear drag:
//
//   v' = (v + (F / m + g) dt + J / m) / (1 + drag dt)
//   p' = p + v' dt
//
// where F is the sum of the continuous forces added since the last step and
// J the sum of the impulses. Drag is taken implicitly, so it only ever slows
// the body down, whatever the frame time. A body that drifts slower than
// c_RestSpeed with no force on it comes to rest. The position is written to
// the object's world position only while the body moves, so a body at rest
// leaves its transform to whoever else sets it (an animator's root motion).
//
// There is no rotation and no collision response: bodies pass through each
// other and through static colliders and only report that contact began (see
// physics_world.h). Gravity is off by default; nothing would stop a falling
// body. A kinematic body is not integrated and ignores added forces, but its
// colliders still report contacts.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {

enum class ForceMode {
    Force,           // continuous: mass-scaled, over the next step's frame time
    Acceleration,    // continuous, regardless of mass
    Impulse,         // at once: a change of momentum
    VelocityChange,  // at once, regardless of mass
};

class Rigidbody : public Component {
public:
    static constexpr float c_MinMass = 1e-7f;
    static constexpr float c_RestSpeed = 1e-4f;  // metres per second

    Rigidbody();

    float Mass() const { return m_Mass; }
    // Clamped to c_MinMass or more.
    void SetMass(float mass);
    float Drag() const { return m_Drag; }
    // Clamped to 0 or more.
    void SetDrag(float drag);
    const Vector3& Velocity() const { return m_Velocity; }
    void SetVelocity(const Vector3& velocity) {
        m_Velocity = velocity;
        m_Resting = false;
    }
    bool IsKinematic() const { return m_IsKinematic; }
    // Becoming kinematic drops the forces not yet applied.
    void SetIsKinematic(bool kinematic);
    bool UseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool use) {
        m_UseGravity = use;
        m_Resting = false;
    }

    // Applied at the next physics step.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);

    // One step of `dt` seconds under `gravity`; the physics step calls it.
    void Integrate(float dt, const Vector3& gravity);
    // Still, with no force on it and no gravity: a step would change nothing.
    bool AtRest() const { return m_Resting; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    Vector3 m_Velocity{0, 0, 0};
    bool m_IsKinematic = false;
    bool m_UseGravity = false;
    Vector3 m_Force{0, 0, 0};    // continuous, as force (mass already applied to accelerations)
    Vector3 m_Impulse{0, 0, 0};  // instantaneous, as momentum
    bool m_Resting = true;
};

}  // namespace platform

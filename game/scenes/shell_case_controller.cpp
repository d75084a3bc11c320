#include "game/scenes/shell_case_controller.h"

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/gaze/instance_pool.h"

namespace {

constexpr float c_Gravity = 9.8f;
// The floors of the car and the corridors.
constexpr float c_FloorHeight = 0.01f;

}  // namespace

void ShellCaseController::Throw(const platform::Vector3& velocity) {
    m_Velocity = velocity;
    m_Age = 0;
    m_Bounced = false;
    // Tumbles end over end about its own side axis, a full turn in a fifth of a second.
    m_Spin = platform::math::FromEuler({30.0f, 8.0f, 0});
}

void ShellCaseController::OnUpdate() {
    const float dt = platform::Time::DeltaTime();
    m_Age += dt;
    if (m_Age >= c_LifeSec) {
        if (m_Pool) m_Pool->GiveBack(GetObject());
        return;
    }
    platform::Transform& t = GetTransform();
    m_Velocity.y -= c_Gravity * dt;
    platform::Vector3 p = t.Position() + m_Velocity * dt;
    if (p.y < c_FloorHeight && m_Velocity.y < 0) {
        p.y = c_FloorHeight;
        m_Velocity = m_Bounced ? platform::Vector3(0) : platform::Vector3(m_Velocity.x * 0.4f, -m_Velocity.y * 0.3f,
                                                                          m_Velocity.z * 0.4f);
        m_Bounced = true;
    }
    t.SetPosition(p);
    if (glm::length(m_Velocity) > 0.05f) t.SetRotation(t.Rotation() * m_Spin);
}

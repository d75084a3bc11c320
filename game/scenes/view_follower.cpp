#include "game/scenes/view_follower.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/ui/text.h"

void ViewFollower::OnStart() {
    m_Text = GetComponent<platform::Text>();
}

void ViewFollower::OnUpdate() {
    if (!m_Eye) return;
    // Hidden: nothing to follow; shown again, it starts in front of the view.
    if (m_Text && !m_Text->Enabled()) {
        m_Placed = m_Settled = false;
        return;
    }
    // Nothing to do while the panel has caught up with an eye that is still.
    if (m_Settled && m_Eye->PoseVersion() == m_EyeVersion) return;
    m_EyeVersion = m_Eye->PoseVersion();
    // The view's direction, raised about the eye's own right axis.
    const platform::Vector3 wanted =
        glm::normalize(glm::angleAxis(glm::radians(-m_Rise), m_Eye->Right()) * m_Eye->Forward());
    const bool first = !m_Placed;
    if (first || m_Lag <= 0) {
        m_Direction = wanted;
        m_Placed = true;
    } else {
        // Turned a share of the way, about the axis between the two (the
        // head's up when the view has turned right round).
        const float angle = std::acos(std::clamp(glm::dot(m_Direction, wanted), -1.0f, 1.0f));
        platform::Vector3 axis = glm::cross(m_Direction, wanted);
        if (glm::length(axis) < 1e-6f) axis = m_Eye->Up();
        const float follow = 1.0f - std::exp(-platform::Time::DeltaTime() / m_Lag);
        if (angle > 1e-6f)
            m_Direction = glm::normalize(glm::angleAxis(angle * follow, glm::normalize(axis)) * m_Direction);
    }
    const platform::Vector3 at = m_Eye->Position() + m_Direction * m_Distance;
    platform::Transform& panel = GetTransform();
    // Settled: the panel is left as it is, its pose unchanged.
    if (!first && glm::length(at - panel.Position()) < 1e-5f &&
        glm::dot(panel.Forward(), m_Direction) > 0.999999f)
        return;
    panel.SetPosition(at);
    // Its +z, the way a panel faces, pointing away from the eye.
    panel.LookAt(at + m_Direction);
}

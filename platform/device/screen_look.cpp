/*
 * Turns look input into head angles, touchpad presses and a hand aim. Turn accumulates the head's
 * angles, Hold merges several sources into one press on the input queue, and Hand works out the
 * remote's angles from the head's and the hand position in TrackedDevices.
 */
#include "platform/device/screen_look.h"

#include <algorithm>
#include <cmath>

#include "platform/core/math.h"
#include "platform/device/tracked_devices.h"

namespace platform {

void ScreenLook::SetPreferences(int sensitivity, bool invertY) {
    m_Scale = static_cast<float>(sensitivity) / 100.0f;
    m_InvertY = invertY;
}

void ScreenLook::Turn(float yaw, float pitch) {
    // Yaw without limit, kept within (-180, 180].
    m_Head.yaw = math::DeltaAngle(0.0f, m_Head.yaw + yaw);
    m_Head.pitch = std::clamp(m_Head.pitch + (m_InvertY ? -pitch : pitch), -c_MaxPitch, c_MaxPitch);
}

void ScreenLook::Hold(unsigned source, bool held) {
    const unsigned before = m_Sources;
    m_Sources = held ? (m_Sources | source) : (m_Sources & ~source);
    // Only the step between no source and some source reaches the queue: bits 0 to 1 push a press,
    // 1 to 3 and 3 to 2 nothing, 2 to 0 a release.
    if (before == 0 && m_Sources != 0) m_Input.PushDown();
    if (before != 0 && m_Sources == 0) m_Input.PushUp();
}

std::optional<ScreenLook::Angles> ScreenLook::Hand() const {
    const ActiveController controller = TrackedDevices::Controller();
    if (controller == ActiveController::Touchpad) return std::nullopt;
    const float yaw = glm::radians(m_Head.yaw), pitch = glm::radians(m_Head.pitch);
    const Vector3 forward(std::cos(pitch) * std::sin(yaw), -std::sin(pitch), std::cos(pitch) * std::cos(yaw));
    // With the head level and the right hand at rest, this is (-0.22, 0.38, 3.68) before
    // normalizing: about 3.4 degrees left and 5.9 up.
    const Vector3 aim = glm::normalize(forward * c_ConvergeMetres - TrackedDevices::HandPosition(controller));
    return Angles{glm::degrees(std::atan2(aim.x, aim.z)),
                  -glm::degrees(std::asin(std::clamp(aim.y, -1.0f, 1.0f)))};
}

}  // namespace platform

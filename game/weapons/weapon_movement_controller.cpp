#include "game/weapons/weapon_movement_controller.h"

#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/device/input_device.h"
#include "platform/device/tracked_devices.h"
#include "platform/gaze/gaze_reticle.h"

// The exponential lets the weight level off below damping on long frames. With damping 0.5 and
// 1/60 s it is 0.5 * (1 - e^(-1/3)), about 0.14.
float WeaponMovementController::DampingWeight(float damping, float deltaTime) {
    return damping * (1.0f - std::exp(c_DampingCoef * deltaTime));
}

void WeaponMovementController::OnUpdate() {
    using platform::ActiveController;
    using platform::TrackedDevices;

    const float dt = platform::Time::DeltaTime();
    platform::Transform& rig = GetTransform();

    // A phone in a viewer holds the gun low in front: the rig turns with the
    // head's heading only, so looking down finds the gun (and the holster).
    const bool viewer = platform::InputDevices::Current() == platform::InputDevice::Viewer;
    const platform::Quaternion follow =
        viewer ? platform::math::FromEuler({0, platform::math::ToEuler(TrackedDevices::HeadOrientation()).y, 0})
               : TrackedDevices::HeadOrientation();
    rig.SetRotation(platform::math::Slerp(rig.Rotation(), follow, DampingWeight(m_Damping, dt)));
    if (m_CameraTransform) rig.SetPosition(m_CameraTransform->Position());

    // The scale is set before the gun container moves, so that on the frame a
    // remote changes hands the container still ends up at the new hand.
    platform::SceneObject* hand = nullptr;
    switch (TrackedDevices::Controller()) {
        case ActiveController::RightHand:
            rig.SetLocalScale({1, 1, 1});
            hand = m_RightHandController;
            break;
        case ActiveController::LeftHand:
            rig.SetLocalScale({-1, 1, 1});
            hand = m_LeftHandController;
            break;
        case ActiveController::Touchpad:
            rig.SetLocalScale({1, 1, 1});
            break;
    }
    if (!m_GunContainer) return;
    if (hand) m_GunContainer->SetPosition(hand->GetTransform().Position());

    if (!m_Reticle || !m_Reticle->ReticleTransform()) return;
    const platform::Vector3 aim = m_Reticle->ReticleTransform()->GetTransform().Position() -
                                  m_GunContainer->Position() + m_OffsetPosition;
    // A gaze on the gun itself (or on what the player carries) is no aim:
    // the gun then points ahead with the rig.
    const platform::Quaternion pointing = glm::length(aim) < c_MinAimMetres ? rig.Rotation()
                                                                           : platform::math::LookRotation(aim);
    m_GunContainer->SetRotation(
        platform::math::Slerp(m_GunContainer->Rotation(), pointing, m_GunContainerSmoothing * dt));
}

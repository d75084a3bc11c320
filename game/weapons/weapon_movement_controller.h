// Keeps the player's weapons in hand and pointed at the aim. It sits on a
// rig object that follows the head camera, turning towards the tracked head
// orientation with damping; the weapons hang in a gun container below it.
// With a tracked hand remote the gun container moves to that hand, and for
// the left hand the rig is mirrored. Last, the gun container turns, smoothed,
// to look at the reticle, so the weapon points at what the gaze ray hits
// (an aim nearer than c_MinAimMetres, the gun itself or the holster, leaves
// it pointing ahead). With the one button of a phone in a viewer the rig
// follows the head's heading only: the gun stays low in front, where a look
// down finds it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace platform {
class GazeReticle;
class SceneObject;
class Transform;
}  // namespace platform

class WeaponMovementController : public platform::Component {
public:
    static constexpr float c_DampingCoef = -20.0f;
    static constexpr float c_MinAimMetres = 0.5f;

    // The rig's turn weight towards the head for one frame of `deltaTime`.
    static float DampingWeight(float damping, float deltaTime);

    // Scene wiring.
    void SetHandControllers(platform::SceneObject* right, platform::SceneObject* left) {
        m_RightHandController = right;
        m_LeftHandController = left;
    }
    void SetReticle(platform::GazeReticle* reticle) { m_Reticle = reticle; }
    void SetCameraTransform(platform::Transform* camera) { m_CameraTransform = camera; }
    void SetGunContainer(platform::Transform* gunContainer) { m_GunContainer = gunContainer; }
    void SetDamping(float damping) { m_Damping = damping; }
    void SetGunContainerSmoothing(float perSecond) { m_GunContainerSmoothing = perSecond; }

    platform::Transform* GunContainer() const { return m_GunContainer; }
    float Damping() const { return m_Damping; }
    float GunContainerSmoothing() const { return m_GunContainerSmoothing; }
    const platform::Vector3& OffsetPosition() const { return m_OffsetPosition; }

protected:
    void OnUpdate() override;

private:
    platform::SceneObject* m_RightHandController = nullptr;
    platform::SceneObject* m_LeftHandController = nullptr;
    platform::GazeReticle* m_Reticle = nullptr;
    platform::Transform* m_CameraTransform = nullptr;
    platform::Transform* m_GunContainer = nullptr;
    float m_Damping = 0.5f;
    float m_GunContainerSmoothing = 10.0f;
    platform::Vector3 m_OffsetPosition{0.0f, 0.05f, 0.0f};
};

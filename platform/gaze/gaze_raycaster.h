// The gaze ray: cast every frame from the head camera, or from the hand of
// the active tracked remote, along that transform's forward axis.
//
// It reports the scene object it rests on (the object of the nearest
// collider hit, when that object carries a GazeTarget; none otherwise) and
// the transform the ray starts from. As the target changes it raises Out on
// the old target and Over on the new one; when the touchpad goes down it
// raises Down on the current target. It places the reticle at the hit point.
//
// The gaze system casts every active raycaster in the Input phase, before
// touchpad events are delivered, so a press acts on this frame's target.
//
// A panel that holds the gaze for itself (a menu over the game) makes the
// raycaster exclusive to its object: the ray then passes through everything
// else and finds gaze targets at or below that object only.
#pragma once

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/ref.h"
#include "platform/physics/raycast_hit.h"

namespace platform {

class GazeInput;
class GazeReticle;
class GazeTarget;

class GazeRaycaster : public Component {
public:
    GazeRaycaster() { SetReceivesUpdate(false); }

    // Scene wiring.
    void SetCamera(Transform* camera) { m_Camera = camera; }
    void SetHands(Transform* right, Transform* left) {
        m_RightHand = right;
        m_LeftHand = left;
    }
    void SetReticle(GazeReticle* reticle) { m_Reticle = reticle; }
    void SetRayLength(float length) { m_RayLength = length; }
    // Null for none: every collider stops the ray.
    void SetExclusive(const SceneObject* root) { m_Exclusive = root; }
    const SceneObject* Exclusive() const { return m_Exclusive.Get(); }

    // The object the ray rests on, or null.
    SceneObject* CurrentInteractible() const { return m_Current.Get(); }
    // The transform the ray is cast from this frame.
    Transform& RayOrigin() const;
    // Its direction: the origin's forward, turned towards the pointer when
    // the ray starts at the head and there is one (TrackedDevices).
    Vector3 RayDirection() const;
    // The last hit of any collider (with or without a gaze target).
    bool HasHit() const { return m_HasHit; }
    const RaycastHit& LastHit() const { return m_LastHit; }

    // One cast; the gaze system calls it every frame.
    void Cast();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void HandleDown();
    void SetTarget(SceneObject* object);
    bool CastRay(const Vector3& from, const Vector3& direction);

    Transform* m_Camera = nullptr;
    Transform* m_RightHand = nullptr;
    Transform* m_LeftHand = nullptr;
    GazeReticle* m_Reticle = nullptr;
    float m_RayLength = 500.0f;
    Ref<const SceneObject> m_Exclusive;

    Ref<SceneObject> m_Current;
    Ref<GazeInput> m_GazeInput;
    bool m_HasHit = false;
    RaycastHit m_LastHit;
};

class GazeSystem : public FrameSystem {
public:
    FramePhase Phase() const override { return FramePhase::Input; }
    void RunFrame(Scene& scene) override;
};

}  // namespace platform

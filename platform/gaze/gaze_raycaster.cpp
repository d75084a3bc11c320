/*
 * Casts the gaze ray of each enabled raycaster and turns its hits into target events and a reticle
 * position. OnEnable enters the component in a shared list that GazeSystem walks; each Cast picks
 * an origin and a direction, finds the hit and hands the target to SetTarget, which raises events
 * only on a change. Presses arrive separately, through the subscription to a GazeInput, and act on
 * the target that the latest Cast left.
 */
#include "platform/gaze/gaze_raycaster.h"

#include <algorithm>
#include <vector>

#include "platform/core/scene.h"
#include "platform/device/tracked_devices.h"
#include "platform/gaze/gaze_input.h"
#include "platform/gaze/gaze_reticle.h"
#include "platform/gaze/gaze_target.h"
#include "platform/physics/physics.h"

namespace platform {
namespace {
std::vector<GazeRaycaster*>& Raycasters() {
    static std::vector<GazeRaycaster*> raycasters;
    return raycasters;
}
}  // namespace

void GazeRaycaster::OnEnable() {
    Raycasters().push_back(this);
    // The input is looked up only here, so it must already be in the scene for presses to arrive.
    // It is remembered so that OnDisable unsubscribes from the same one.
    if (GazeInput* input = GetScene().FindObjectOfType<GazeInput>()) {
        m_GazeInput = input;
        input->OnDown.Subscribe<&GazeRaycaster::HandleDown>(this);
    }
}

void GazeRaycaster::OnDisable() {
    std::erase(Raycasters(), this);
    if (GazeInput* input = m_GazeInput.Get()) input->OnDown.Unsubscribe<&GazeRaycaster::HandleDown>(this);
    m_GazeInput.Reset();
    // Raises Out on the current target, so nothing stays highlighted by a ray that is no longer
    // cast.
    SetTarget(nullptr);
}

Transform& GazeRaycaster::RayOrigin() const {
    switch (TrackedDevices::Controller()) {
        case ActiveController::RightHand:
            if (m_RightHand) return *m_RightHand;
            break;
        case ActiveController::LeftHand:
            if (m_LeftHand) return *m_LeftHand;
            break;
        case ActiveController::Touchpad:
            break;
    }
    // Also reached when a remote is active but its hand was not wired.
    return m_Camera ? *m_Camera : GetTransform();
}

namespace {

bool IsAtOrBelow(const SceneObject* object, const SceneObject* root) {
    // Climbs from the object through its parents, the object itself counting; a null object is
    // below nothing.
    for (const Transform* t = object ? &object->GetTransform() : nullptr; t; t = t->Parent())
        if (&t->GetObject() == root) return true;
    return false;
}

// More colliders than an exclusive ray ever passes through on its way to a
// panel in front of the eye.
constexpr int c_MaxPassedColliders = 32;

}  // namespace

Vector3 GazeRaycaster::RayDirection() const {
    const Transform& origin = RayOrigin();
    const std::optional<Quaternion>& pointer = TrackedDevices::PointerTurn();
    // The pointer bends only a ray from the camera; one from a hand, or from this object for want
    // of a camera, goes straight ahead.
    if (!pointer || &origin != m_Camera) return origin.Forward();
    // The pointer turn applies first, in the head's frame, and the head's rotation then carries
    // the result into the world.
    return glm::normalize(origin.Rotation() * (*pointer * Vector3(0, 0, 1)));
}

bool GazeRaycaster::CastRay(const Vector3& start, const Vector3& direction) {
    const SceneObject* exclusive = m_Exclusive.Get();
    if (!exclusive) return Physics::Raycast(start, direction, m_RayLength, m_LastHit);
    // Through everything else, collider after collider: a ray that starts
    // just inside the one it entered does not hit that one again.
    Vector3 from = start;
    float left = m_RayLength;
    for (int i = 0; i < c_MaxPassedColliders; ++i) {
        if (!Physics::Raycast(from, direction, left, m_LastHit)) return false;
        if (IsAtOrBelow(m_LastHit.object, exclusive)) {
            // The hit's distance counts from the last restart, so the part already travelled is
            // added. With length 500, a collider passed at 2 leaves 497.9999; a panel 3 further on
            // gets 500 - 497.9999 + 3 = 5.0001.
            m_LastHit.distance = m_RayLength - left + m_LastHit.distance;
            return true;
        }
        constexpr float c_Step = 1e-4f;
        left -= m_LastHit.distance + c_Step;
        if (left <= 0.0f) return false;
        from = m_LastHit.point + direction * c_Step;
    }
    return false;
}

void GazeRaycaster::Cast() {
    const Transform& origin = RayOrigin();
    const Vector3 direction = RayDirection();
    m_HasHit = CastRay(origin.Position(), direction);
    SceneObject* target = nullptr;
    // Only the hit object itself is asked for a GazeTarget, not its parents. A collider without
    // one still blocks the ray and holds the reticle, but leaves no target.
    if (m_HasHit && m_LastHit.object && m_LastHit.object->GetComponent<GazeTarget>())
        target = m_LastHit.object;
    SetTarget(target);
    if (m_Reticle) {
        if (m_HasHit) {
            m_Reticle->SetPositionAt(direction, m_LastHit.point);
        } else {
            m_Reticle->SetPositionAlong(origin.Position(), direction);
        }
    }
}

void GazeRaycaster::SetTarget(SceneObject* object) {
    SceneObject* previous = m_Current.Get();
    if (previous == object) return;
    // Stored before the events go out, so a handler that asks for CurrentInteractible already gets
    // the new target.
    m_Current = object;
    if (previous)
        if (GazeTarget* t = previous->GetComponent<GazeTarget>()) t->RaiseOut();
    if (object)
        if (GazeTarget* t = object->GetComponent<GazeTarget>()) t->RaiseOver();
}

void GazeRaycaster::HandleDown() {
    if (SceneObject* current = m_Current.Get())
        if (GazeTarget* t = current->GetComponent<GazeTarget>()) t->RaiseDown();
}

void GazeSystem::RunFrame(Scene&) {
    auto& raycasters = Raycasters();
    // By index, because a handler run by Cast may enable another raycaster and grow the list,
    // which would invalidate iterators.
    for (std::size_t i = 0; i < raycasters.size(); ++i)
        raycasters[i]->Cast();
}

}  // namespace platform

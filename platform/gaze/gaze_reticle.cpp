/*
 * Shows, hides and places the reticle's mark. The placing overloads all end in SetPositionAt,
 * which moves the mark and turns it along the ray; without a mark it does nothing.
 */
#include "platform/gaze/gaze_reticle.h"

#include "platform/core/scene_object.h"

namespace platform {

void GazeReticle::Show() {
    // The flag is kept even without a mark, but SetMark does not apply it to a mark wired later.
    m_Shown = true;
    if (m_Mark) m_Mark->SetActive(true);
}

void GazeReticle::Hide() {
    m_Shown = false;
    if (m_Mark) m_Mark->SetActive(false);
}

void GazeReticle::SetPosition(const Transform& rayOrigin) {
    SetPositionAlong(rayOrigin.Position(), rayOrigin.Forward());
}

void GazeReticle::SetPosition(const Transform& rayOrigin, const Vector3& hitPoint) {
    SetPositionAt(rayOrigin.Forward(), hitPoint);
}

void GazeReticle::SetPositionAlong(const Vector3& from, const Vector3& direction) {
    // The direction must have unit length for the default distance to hold: 5 along (0, 0, 1) from
    // the origin gives (0, 0, 5).
    SetPositionAt(direction, from + direction * m_DefaultDistance);
}

void GazeReticle::SetPositionAt(const Vector3& direction, const Vector3& hitPoint) {
    if (!m_Mark) return;
    Transform& mark = m_Mark->GetTransform();
    mark.SetPosition(hitPoint);
    // Face back along the ray so the picture is seen head on.
    mark.SetRotation(math::LookRotation(direction));
}

}  // namespace platform

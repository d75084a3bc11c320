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
    if (GazeInput* input = GetScene().FindObjectOfType<GazeInput>()) {
        m_GazeInput = input;
        input->OnDown.Subscribe<&GazeRaycaster::HandleDown>(this);
    }
}

void GazeRaycaster::OnDisable() {
    std::erase(Raycasters(), this);
    if (GazeInput* input = m_GazeInput.Get()) input->OnDown.Unsubscribe<&GazeRaycaster::HandleDown>(this);
    m_GazeInput.Reset();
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
        case ActiveController::Viewer:
            break;
    }
    return m_Camera ? *m_Camera : GetTransform();
}

void GazeRaycaster::Cast() {
    const Transform& origin = RayOrigin();
    m_HasHit = Physics::Raycast(origin.Position(), origin.Forward(), m_RayLength, m_LastHit);
    SceneObject* target = nullptr;
    if (m_HasHit && m_LastHit.object && m_LastHit.object->GetComponent<GazeTarget>())
        target = m_LastHit.object;
    SetTarget(target);
    if (m_Reticle) {
        if (m_HasHit) {
            m_Reticle->SetPosition(origin, m_LastHit.point);
        } else {
            m_Reticle->SetPosition(origin);
        }
    }
}

void GazeRaycaster::SetTarget(SceneObject* object) {
    SceneObject* previous = m_Current.Get();
    if (previous == object) return;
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
    for (std::size_t i = 0; i < raycasters.size(); ++i)
        raycasters[i]->Cast();
}

}  // namespace platform

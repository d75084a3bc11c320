/*
 * Enabled rigs enter themselves in a shared list, and the system walks that list once a frame,
 * letting each rig copy the tracked poses into its transforms as local positions and rotations.
 */
#include "platform/device/tracking_space.h"

#include <algorithm>
#include <vector>

#include "platform/device/tracked_devices.h"

namespace platform {
namespace {
std::vector<TrackingSpace*>& Rigs() {
    static std::vector<TrackingSpace*> rigs;
    return rigs;
}
}  // namespace

void TrackingSpace::OnEnable() {
    Rigs().push_back(this);
}
void TrackingSpace::OnDisable() {
    std::erase(Rigs(), this);
}

void TrackingSpace::Apply() {
    // Each of the three transforms is optional, and one that was not set is skipped.
    if (m_Head) {
        m_Head->SetLocalPosition(TrackedDevices::HeadPosition());
        m_Head->SetLocalRotation(TrackedDevices::HeadOrientation());
    }
    if (m_RightHand) {
        m_RightHand->SetLocalPosition(TrackedDevices::HandPosition(ActiveController::RightHand));
        m_RightHand->SetLocalRotation(TrackedDevices::HandOrientation(ActiveController::RightHand));
    }
    if (m_LeftHand) {
        m_LeftHand->SetLocalPosition(TrackedDevices::HandPosition(ActiveController::LeftHand));
        m_LeftHand->SetLocalRotation(TrackedDevices::HandOrientation(ActiveController::LeftHand));
    }
}

void TrackingSystem::RunFrame(Scene&) {
    auto& rigs = Rigs();
    // Walks by index because a rig enabled during the loop may make the vector reallocate, which
    // would invalidate iterators.
    for (std::size_t i = 0; i < rigs.size(); ++i)
        rigs[i]->Apply();
}

}  // namespace platform

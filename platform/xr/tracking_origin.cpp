/*
 * Picks the transform the play space hangs from, trying the scene's rig before the camera's
 * parent, and returns its world pose.
 */
#include "platform/xr/tracking_origin.h"

#include "platform/core/scene.h"
#include "platform/device/tracking_space.h"
#include "platform/render/camera.h"

namespace platform {

ViewPose TrackingOrigin(const Scene& scene, const Camera& camera) {
    const Transform* origin = nullptr;
    if (const TrackingSpace* rig = scene.FindObjectOfType<TrackingSpace>(false)) {
        origin = &rig->GetTransform();
    } else {
        origin = camera.GetTransform().Parent();
    }
    // Reached with null when there is no rig and the camera has no parent.
    if (!origin) return {};
    return {origin->Position(), origin->Rotation()};
}

}  // namespace platform

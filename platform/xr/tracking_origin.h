// Where a headset's play space lies in a scene's world: at the scene's rig
// (its TrackingSpace), else at the main camera's parent, else at the world's
// origin. An eye located in the play space is seen from
// Compose(TrackingOrigin(...), eye) in the world.
#pragma once

#include "platform/render/view.h"

namespace platform {

class Camera;
class Scene;

ViewPose TrackingOrigin(const Scene& scene, const Camera& camera);

}  // namespace platform

// An explicit view for a render pass: the eye's pose in the world and its
// frustum as four half-angles, as a headset runtime gives them per eye.
#pragma once

#include "platform/core/math.h"

namespace platform {

struct ViewPose {
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
};

// Radians from the view axis to each side of the frustum: left and down are
// negative for a frustum around the axis. A symmetric vertical field of view
// f at aspect a is up = -down = f/2, right = -left = atan(a tan(f/2)).
struct ViewFov {
    float angleLeft = -0.785398f;
    float angleRight = 0.785398f;
    float angleUp = 0.785398f;
    float angleDown = -0.785398f;

    static ViewFov Symmetric(float verticalDegrees, float aspect);
};

}  // namespace platform

// Rigid poses of the tracking world and their conversions to and from the
// API's structures.
//
// All poses are right-handed, metres, +y up, -z forward. Compose(a, b) is b
// expressed in the frame a is expressed in (a * b); a space located in another
// is Compose(Inverse(base), space).
#pragma once

#include <openxr/openxr.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace xr_runtime {

struct Pose {
    glm::quat orientation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 position{0.0f};
};

Pose FromXr(const XrPosef& pose);
XrPosef ToXr(const Pose& pose);
Pose Compose(const Pose& a, const Pose& b);
Pose Inverse(const Pose& pose);

// The API asks for unit quaternions; this accepts the rounding of a float.
bool IsUnitQuaternion(const XrQuaternionf& q);

// Yaw about +y (positive turns left), then pitch about +x (positive looks up),
// then roll about -z, all in degrees.
glm::quat FromYawPitchRoll(float yawDegrees, float pitchDegrees, float rollDegrees);

}  // namespace xr_runtime

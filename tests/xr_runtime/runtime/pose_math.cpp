/*
 * Converts rigid poses between the API's structures and glm, and chains or inverts them as a
 * rotation followed by a translation.
 */
#include "pose_math.h"

#include <cmath>

namespace xr_runtime {

Pose FromXr(const XrPosef& pose) {
    Pose out;
    // The constructor of glm::quat takes w first, while XrQuaternionf lists it last.
    out.orientation =
        glm::quat(pose.orientation.w, pose.orientation.x, pose.orientation.y, pose.orientation.z);
    out.position = glm::vec3(pose.position.x, pose.position.y, pose.position.z);
    return out;
}

XrPosef ToXr(const Pose& pose) {
    XrPosef out{};
    out.orientation = {pose.orientation.x, pose.orientation.y, pose.orientation.z, pose.orientation.w};
    out.position = {pose.position.x, pose.position.y, pose.position.z};
    return out;
}

Pose Compose(const Pose& a, const Pose& b) {
    Pose out;
    out.orientation = glm::normalize(a.orientation * b.orientation);
    // With a at (1, 0, 0) turned 90 degrees left and b at (0, 0, -1), b's offset turns to (-1, 0,
    // 0) and the result is the origin.
    out.position = a.position + a.orientation * b.position;
    return out;
}

Pose Inverse(const Pose& pose) {
    Pose out;
    out.orientation = glm::inverse(pose.orientation);
    // Needs the orientation already inverted above; for a unit quaternion, composing the result
    // with `pose` then gives the identity.
    out.position = out.orientation * -pose.position;
    return out;
}

bool IsUnitQuaternion(const XrQuaternionf& q) {
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // The tolerance is on the squared length: (0, 0, 0.7, 0.7) gives 0.98 and is refused.
    return std::isfinite(lengthSquared) && std::abs(lengthSquared - 1.0f) < 1e-2f;
}

glm::quat FromYawPitchRoll(float yawDegrees, float pitchDegrees, float rollDegrees) {
    const glm::quat yaw = glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::quat pitch = glm::angleAxis(glm::radians(pitchDegrees), glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::quat roll = glm::angleAxis(glm::radians(rollDegrees), glm::vec3(0.0f, 0.0f, -1.0f));
    // The rightmost factor acts first on a vector, so the order of this product matters.
    return glm::normalize(yaw * pitch * roll);
}

}  // namespace xr_runtime

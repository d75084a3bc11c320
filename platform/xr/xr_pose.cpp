#include "platform/xr/xr_pose.h"

#include <cmath>

namespace platform {

Vector3 FromXr(const XrVector3f& v) {
    return {v.x, v.y, -v.z};
}

Quaternion FromXr(const XrQuaternionf& q) {
    // glm's quaternion constructor takes w first.
    return glm::normalize(Quaternion(q.w, -q.x, -q.y, q.z));
}

ViewPose FromXr(const XrPosef& pose) {
    return {FromXr(pose.position), FromXr(pose.orientation)};
}

XrPosef ToXr(const ViewPose& pose) {
    const Quaternion q = glm::normalize(pose.rotation);
    XrPosef out{};
    out.orientation = {-q.x, -q.y, q.z, q.w};
    out.position = {pose.position.x, pose.position.y, -pose.position.z};
    return out;
}

ViewFov FromXr(const XrFovf& fov) {
    // Angles measure the same in both: left and right, up and down keep
    // their sides under the mirror of z.
    return {fov.angleLeft, fov.angleRight, fov.angleUp, fov.angleDown};
}

ViewPose Compose(const ViewPose& parent, const ViewPose& child) {
    return {parent.position + parent.rotation * child.position,
            glm::normalize(parent.rotation * child.rotation)};
}

ViewPose Inverse(const ViewPose& pose) {
    const Quaternion inverse = glm::inverse(pose.rotation);
    return {inverse * -pose.position, inverse};
}

ViewPose Upright(const ViewPose& pose) {
    const Vector3 forward = pose.rotation * Vector3(0, 0, 1);
    const float yaw = std::atan2(forward.x, forward.z);
    return {pose.position, glm::angleAxis(yaw, Vector3(0, 1, 0))};
}

}  // namespace platform

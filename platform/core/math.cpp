/*
 * Converts between Euler angles, directions and quaternions, and interpolates rotations and
 * angles, keeping to the axis order and ranges that the header sets.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace platform::math {

Quaternion FromEuler(const Vector3& degrees) {
    const Vector3 r = glm::radians(degrees);
    const Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
    // The rightmost factor acts first: roll, then pitch, then yaw. ToEuler relies on this same
    // order.
    return glm::normalize(qy * qx * qz);
}

namespace {
float Wrap360(float degrees) {
    // fmod keeps the sign, so -90 stays -90 here and becomes 270 below.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which lies outside the range.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}
}  // namespace

Vector3 ToEuler(const Quaternion& q) {
    // For M = Ry * Rx * Rz: M(1,2) = -sin(x), M(0,2)/M(2,2) give y and
    // M(1,0)/M(1,1) give z. glm matrices index [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float m12 = m[2][1];
    float x, y, z;
    if (std::abs(m12) < 0.9999999f) {
        x = std::asin(std::clamp(-m12, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: roll folds into yaw.
        x = m12 < 0 ? c_Pi / 2 : -c_Pi / 2;
        // At pitch 90 only yaw minus roll can be recovered: (90, 50, 20) reads back as about (90,
        // 30, 0). With roll taken as 0, the first column is (cos y, 0, -sin y).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Quaternion LookRotation(const Vector3& direction, const Vector3& up) {
    const float len = glm::length(direction);
    if (len < 1e-6f) return Identity();
    const Vector3 f = direction / len;
    Vector3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking along the up axis: any right axis perpendicular to it.
        r = glm::cross(Vector3(0, 0, 1), f);
        // Needed when up and the direction both lie along z, where the first substitute also gives
        // a zero cross product.
        if (glm::length(r) < 1e-6f) r = glm::cross(Vector3(1, 0, 0), f);
    }
    r = glm::normalize(r);
    // f and r are perpendicular unit vectors, so u needs no normalising and the three columns form
    // a proper rotation, as quat_cast requires.
    const Vector3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t) {
    t = Clamp01(t);
    Quaternion target = to;
    // q and -q are the same rotation; a negative dot product means the other sign is nearer.
    if (glm::dot(from, to) < 0) target = -to;
    return glm::normalize(glm::slerp(from, target, t));
}

Quaternion Nlerp(const Quaternion& from, const Quaternion& to, float t) {
    t = Clamp01(t);
    const float sign = glm::dot(from, to) < 0 ? -1.0f : 1.0f;
    const Quaternion q(from.w + (to.w * sign - from.w) * t, from.x + (to.x * sign - from.x) * t,
                       from.y + (to.y * sign - from.y) * t, from.z + (to.z * sign - from.z) * t);
    const float length = std::sqrt(glm::dot(q, q));
    // The blend of two unit quaternions is shorter than 1 and is scaled back; a zero length,
    // possible only with degenerate input, yields `from`.
    return length > 0 ? Quaternion(q.w / length, q.x / length, q.y / length, q.z / length) : from;
}

float DeltaAngle(float from, float to) {
    // From 350 to 10 the difference is -340, which becomes 20. Exactly -180 becomes 180, so a half
    // turn has one answer.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

float LerpAngle(float from, float to, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
    return from + DeltaAngle(from, to) * Clamp01(t);
}

}  // namespace platform::math

// Vector, rotation and colour types shared by the engine and the game.
//
// Conventions: +y is up, +z is forward, +x is right. Rotations are unit
// quaternions. Euler angles are degrees, applied roll (z) first, then pitch
// (x), then yaw (y), and read back in [0, 360).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Quaternion = glm::quat;

struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }

    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr bool operator==(const Color& o) const = default;
};

namespace math {

constexpr float c_Pi = 3.14159265358979323846f;

inline Vector3 Forward() {
    return {0, 0, 1};
}
inline Vector3 Up() {
    return {0, 1, 0};
}
inline Vector3 Right() {
    return {1, 0, 0};
}

inline Quaternion Identity() {
    return Quaternion(1, 0, 0, 0);
}
Quaternion FromEuler(const Vector3& degrees);
// Euler angles in degrees, each in [0, 360).
Vector3 ToEuler(const Quaternion& q);
// A rotation whose forward axis points along `direction`; identity for a
// zero direction.
Quaternion LookRotation(const Vector3& direction, const Vector3& up = Vector3(0, 1, 0));
// Spherical interpolation along the shorter arc; t is clamped to [0, 1].
Quaternion Slerp(const Quaternion& from, const Quaternion& to, float t);
// Normalised linear interpolation along the shorter arc, t clamped to
// [0, 1]: close to Slerp for nearby rotations, with no transcendental
// function (an animation's keys and cross-fades).
Quaternion Nlerp(const Quaternion& from, const Quaternion& to, float t);
// Interpolates an angle in degrees the short way round; t is clamped to [0, 1].
float LerpAngle(float from, float to, float t);
// Wraps an angle difference into (-180, 180].
float DeltaAngle(float from, float to);
inline float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}

}  // namespace math
}  // namespace platform

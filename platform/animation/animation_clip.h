// A named clip for clip animation: a length in seconds and, optionally, a
// transform curve (local offsets over normalised time) that posing applies to
// the animated object, so that a weapon visibly kicks back or tilts.
#pragma once

#include <string>
#include <string_view>

#include "platform/animation/transform_curve.h"

namespace platform {

class AnimationClip {
public:
    // A length that is not above 0 throws a DataError naming the clip.
    AnimationClip(std::string name, float length);

    const std::string& Name() const { return m_Name; }
    float Length() const { return m_Length; }

    // Adds a curve key (see TransformCurve); chains.
    AnimationClip& Key(float normalizedTime, const Vector3& position, const Vector3& eulerAngles = {0, 0, 0});
    const TransformCurve& Curve() const { return m_Curve; }

private:
    std::string m_Name;
    float m_Length;
    TransformCurve m_Curve;
};

}  // namespace platform

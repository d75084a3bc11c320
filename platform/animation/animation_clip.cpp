/*
 * Builds clips with a length above 0, so that normalised time never divides by zero, and passes
 * each key on to the curve.
 */
#include "platform/animation/animation_clip.h"

#include <fmt/format.h>

#include "platform/data/data_error.h"

namespace platform {

AnimationClip::AnimationClip(std::string name, float length) : m_Name(std::move(name)), m_Length(length) {
    // The negated comparison also refuses NaN.
    if (!(length > 0.0f))
        throw DataError(fmt::format("clip \"{}\": length {} must be above 0", m_Name, length));
}

AnimationClip& AnimationClip::Key(float normalizedTime, const Vector3& position, const Vector3& eulerAngles) {
    m_Curve.AddKey(normalizedTime, position, eulerAngles, fmt::format("clip \"{}\"", m_Name));
    return *this;
}

}  // namespace platform

/*
 * Turns the positions of a listener and a source into a left and a right gain, without keeping any
 * state.
 */
#include "platform/audio/spatializer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

float Spatializer::Attenuation(float distance, float minDistance, float maxDistance) {
    // The floor keeps the division below away from zero. With a range of 1 to 500, distance 4
    // gives 0.25 and anything past 500 gives 0.002.
    minDistance = std::max(minDistance, 1e-3f);
    maxDistance = std::max(maxDistance, minDistance);
    const float d = std::clamp(distance, minDistance, maxDistance);
    return minDistance / d;
}

Spatializer::Gains Spatializer::Compute(const Vector3& listenerPosition, const Vector3& listenerRight,
                                        const Vector3& sourcePosition, float spatialBlend, float minDistance,
                                        float maxDistance) {
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    if (blend <= 0.0f) return {};

    const Vector3 offset = sourcePosition - listenerPosition;
    const float distance = glm::length(offset);
    float pan = 0.0f;  // -1 left .. +1 right; a source at the listener is centred
    const float rightLength = glm::length(listenerRight);
    if (distance > 1e-5f && rightLength > 1e-5f)
        pan = std::clamp(glm::dot(offset / distance, listenerRight / rightLength), -1.0f, 1.0f);

    // Maps pan -1, 0 and 1 to angles 0, pi/4 and pi/2. In the centre cos and sin are both
    // 1/sqrt(2), which the sqrt(2) in the gain brings back to 1; hard right gives 0 and about 1.41
    // before attenuation.
    const float angle = (pan + 1.0f) * std::numbers::pi_v<float> / 4.0f;
    const float gain = Attenuation(distance, minDistance, maxDistance) * std::numbers::sqrt2_v<float>;
    const float left = std::cos(angle) * gain;
    const float right = std::sin(angle) * gain;
    return {1.0f - blend + blend * left, 1.0f - blend + blend * right};
}

}  // namespace platform

/*
 * Builds symmetric half-angles, applying the aspect to the tangent: 90 degrees at aspect 2 gives
 * about 63.4 degrees sideways.
 */
#include "platform/render/view.h"

#include <cmath>

namespace platform {

ViewFov ViewFov::Symmetric(float verticalDegrees, float aspect) {
    const float halfUp = glm::radians(verticalDegrees) * 0.5f;
    const float halfRight = std::atan(aspect * std::tan(halfUp));
    return {-halfRight, halfRight, halfUp, -halfUp};
}

}  // namespace platform

// Positions a mono source in the stereo field relative to the listener.
//
// Distance: inverse-distance rolloff, full level up to the minimum distance,
// minDistance / d beyond it, held at the level of the maximum distance from
// there on (a far voice stays faintly audible rather than vanishing).
// Panning: equal power by the angle between the listener's right axis and the
// direction to the source, scaled so that a centred source has a gain of 1 on
// both channels, like a plain stereo source. The spatial blend mixes the
// plain (1, 1) gains with the positioned ones.
#pragma once

#include "platform/core/math.h"

namespace platform {

class Spatializer {
public:
    struct Gains {
        float left = 1.0f;
        float right = 1.0f;
    };

    static float Attenuation(float distance, float minDistance, float maxDistance);
    static Gains Compute(const Vector3& listenerPosition, const Vector3& listenerRight,
                         const Vector3& sourcePosition, float spatialBlend, float minDistance,
                         float maxDistance);
};

}  // namespace platform

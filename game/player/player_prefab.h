// A stand-in player for scenes built in code: an object tagged "Player" at
// the elevator's centre with a body-sized collider that enemies touch, the
// PlayerController, and a full-view damage overlay.
#pragma once

#include "platform/core/math.h"

namespace platform {
class Scene;
class SceneObject;
}  // namespace platform

class PlayerPrefab {
public:
    // The collider reaches c_ContactRadius out from the centre, about the
    // elevator's door line, so enemies stop at the doors to strike.
    static constexpr float c_ContactRadius = 0.8f;
    static constexpr float c_Height = 1.8f;

    // Builds the player at `position` (the elevator floor's centre); the
    // overlay is the child "DamageFade".
    static platform::SceneObject& Build(platform::Scene& scene,
                                        const platform::Vector3& position = {0, 0, 0});
};

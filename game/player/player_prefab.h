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
    // The collider reaches c_ContactRadius out from the centre: an enemy's
    // reaching arms touch it with the enemy standing about at the elevator's
    // door line, well inside its reach.
    static constexpr float c_ContactRadius = 0.6f;
    static constexpr float c_Height = 1.8f;

    // Builds the player at `position` (the elevator floor's centre); the
    // overlay is the child "DamageFade".
    static platform::SceneObject& Build(platform::Scene& scene,
                                        const platform::Vector3& position = {0, 0, 0});
};

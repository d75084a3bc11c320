// The contact layers of the game's colliders.
//
// Only one contact matters to the game: an enemy's body parts reaching the
// player's body, which starts the enemy's attack. The enemies' parts lie on
// their own layer and touch only the player's, so the contact pass never
// tests them against each other (a crowd overlaps everywhere) or against the
// elevator and lobby; everything else stays on layer 0 and touches all.
// Rays ignore layers: the gaze still finds every part.
#pragma once

#include <cstdint>

#include "platform/physics/collider.h"

struct ContactLayers {
    static constexpr int c_Player = 1;
    static constexpr int c_EnemyPart = 2;
    static constexpr std::uint32_t c_EnemyPartTouches = platform::Collider::LayerBit(c_Player);
};

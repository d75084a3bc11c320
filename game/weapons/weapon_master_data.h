// Root record of the parts master file: {"parts": [ ... ]}.
#pragma once

#include <vector>

#include "game/weapons/weapon_parts.h"

struct WeaponMasterData {
    std::vector<WeaponParts> parts;
};

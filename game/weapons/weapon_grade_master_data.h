// Root record of the grade master file: {"grade": [ ... ]}.
#pragma once

#include <vector>

#include "game/weapons/weapon_grade_data.h"

struct WeaponGradeMasterData {
    std::vector<WeaponGradeData> grade;
};

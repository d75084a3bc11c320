// One weapon of the catalogue. The scene gives the ID, name and descriptions;
// the catalogue load fills `Parts` and `Grade` from the master files.
#pragma once

#include <string>
#include <vector>

#include "game/weapons/weapon_grade_data.h"
#include "game/weapons/weapon_parts.h"

struct WeaponData {
    int ID = 0;  // the entry at list position i carries ID i + 1
    std::string Name;
    std::string DescriptionJA;
    std::string DescriptionEN;
    // Grade by grade, and within a grade type by type: grade g, type t sits at
    // (g - 1) * 4 + (t - 1).
    std::vector<WeaponParts> Parts;
    // Element g - 1 belongs to grade g.
    std::vector<WeaponGradeData> Grade;
};

/*
 * Maps a grade to four consecutive part positions: grade 3 starts at 2 * 4 and gives 8, 9, 10, 11.
 */
#include "game/weapons/weapon_util.h"

std::optional<std::vector<int>> WeaponUtil::GetWeaponPartsIndexListForGrade(int grade) {
    if (grade < 1 || grade > MaxGrade) return std::nullopt;
    std::vector<int> positions;
    positions.reserve(PartsNum);
    const int first = GetGradeIndexForGrade(grade) * PartsNum;
    for (int k = 0; k < PartsNum; ++k)
        positions.push_back(first + k);
    return positions;
}

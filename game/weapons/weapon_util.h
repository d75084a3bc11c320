// Catalogue constants and the conversions between weapon IDs, indexes, grades
// and part positions.
#pragma once

#include <optional>
#include <vector>

class WeaponUtil {
public:
    WeaponUtil() = delete;

    static constexpr int PartsNum = 4;            // parts per grade, types 1..4
    static constexpr int MaxGrade = 5;            // grade 0 = not yet created
    static constexpr int DefaultWeaponMaxID = 2;  // weapons owned from the start, at grade 1

    static constexpr int GetWeaponIndexForWeaponID(int weaponID) { return weaponID - 1; }
    static constexpr int GetWeaponIDForWeaponIndex(int weaponIndex) { return weaponIndex + 1; }
    static constexpr int GetGradeIndexForGrade(int grade) { return grade - 1; }
    static constexpr int GetGradeForGradeIndex(int gradeIndex) { return gradeIndex + 1; }

    // The positions in a weapon's `Parts` of the four parts of `grade`:
    // (grade - 1) * 4 + 0..3. Nothing for grade 0, and for any grade outside
    // 1..MaxGrade, which has no parts.
    static std::optional<std::vector<int>> GetWeaponPartsIndexListForGrade(int grade);
};

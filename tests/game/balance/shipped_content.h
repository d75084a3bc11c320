// The content the balance is measured on: the two weapon master files as the
// text resources hold them, and the loadouts a player fights with.
//
// The loadouts: the starting weapons (the default weapons at grade 1, every
// other one not yet created), and for a grade every weapon at that grade. In
// each the two best are equipped as a person picks them in the lobby: as main
// weapon the one with the most sustained damage among those that reach any
// distance, as sub weapon the one with the most of the others, short-range
// ones included.
#pragma once

#include <string>
#include <vector>

#include "battle_runner.h"
#include "game/weapons/weapon_grade_data.h"
#include "game/weapons/weapon_parts.h"
#include "weapon_rates.h"

struct ShippedContent {
    std::vector<WeaponGradeData> grades;
    std::vector<WeaponParts> parts;
    int weaponCount = 0;

    // Reads both master files from the text resources (which must be set up);
    // a missing or bad file throws platform::DataError naming it.
    static ShippedContent Load();

    // The grade line of a weapon (its lines in file order are grades 1 to 5).
    const WeaponGradeData& Grade(int weaponID, int grade) const;

    // `rates` holds the sustained damage of at least every weapon at the
    // grades the loadout has.
    Loadout Starting(const std::vector<WeaponRate>& rates) const;
    Loadout Best(int grade, const std::vector<WeaponRate>& rates) const;
    // Every weapon at `grade`, the player keeping to `weaponID` all battle:
    // how the weapon plays on its own.
    Loadout Trial(int weaponID, int grade) const;

private:
    Loadout Equip(std::string name, std::vector<int> grades, const std::vector<WeaponRate>& rates) const;
};

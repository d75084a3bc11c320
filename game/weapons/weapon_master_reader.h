// Reading and checking the two weapon master files.
//
// The catalogue looks its records up by position, so beyond being valid JSON
// the files must keep to a layout: every weapon_id within 1..N, and for each
// weapon its five grade lines in grade order and its twenty parts grade by
// grade, type by type. Lines of different weapons may interleave. Every grade
// line must also be playable: a weapon with range 0 fires from its magazine,
// so it needs magazine_count 1 or more (-1, "no magazine", is for weapons with
// a range, which never reload). Range and reach are 0 (unlimited) or more,
// and a line has at most one of them: a reach is a gun's, a range makes a
// close-combat weapon. The reach may be left out (0). The checks here report
// every departure, each naming the file and the entry, so that the game can
// refuse bad data before anything indexes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/weapons/weapon_grade_master_data.h"
#include "game/weapons/weapon_master_data.h"

class WeaponMasterReader {
public:
    WeaponMasterReader() = delete;

    static constexpr int c_GradeLinesPerWeapon = 5;
    static constexpr int c_PartsPerWeapon = 20;

    // Parse the text of a master file; invalid JSON or a value of the wrong
    // type throws platform::DataError naming the resource and the position.
    static WeaponGradeMasterData ParseGradeMaster(std::string_view resource, std::string_view text);
    static WeaponMasterData ParsePartsMaster(std::string_view resource, std::string_view text);

    static std::string MissingFileMessage(std::string_view resource);

    // Layout problems of parsed files for a catalogue of `weaponCount`
    // weapons, one message each; empty when the file fits.
    static std::vector<std::string> CheckGradeMaster(std::string_view resource,
                                                     const WeaponGradeMasterData& data, int weaponCount);
    static std::vector<std::string> CheckPartsMaster(std::string_view resource, const WeaponMasterData& data,
                                                     int weaponCount);

    // Loads both master files from the text resources and checks them: empty
    // when the game can start with them, otherwise one problem per line.
    static std::string CheckMasterFiles(std::string_view gradeResource, std::string_view partsResource,
                                        int weaponCount);
};

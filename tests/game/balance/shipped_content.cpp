/*
 * Loads and checks the weapon master data, then builds loadouts from it. Load must come first,
 * since the loadout builders size their grade lists by the weapon count it stores, and Equip looks
 * up master lines through Grade. Starting and Best only fill in a grade per weapon and leave the
 * choice of main and sub to Equip, while Trial fixes both itself.
 */
#include "shipped_content.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/scenes/weapon_catalogue.h"
#include "game/weapons/weapon_manager.h"
#include "game/weapons/weapon_master_reader.h"
#include "game/weapons/weapon_util.h"
#include "platform/data/data_error.h"
#include "platform/data/text_resources.h"

namespace {

std::string Read(std::string_view resource) {
    const auto text = platform::TextResources::Load(resource);
    if (!text) throw platform::DataError(WeaponMasterReader::MissingFileMessage(resource));
    return *text;
}

}  // namespace

ShippedContent ShippedContent::Load() {
    ShippedContent content;
    content.weaponCount = WeaponCatalogue::WeaponCount();
    const std::string_view gradePath = WeaponManager::c_WeaponGradeMaterFilePath;
    const std::string_view partsPath = WeaponManager::c_WeaponMaterFilePath;
    const auto grade = WeaponMasterReader::ParseGradeMaster(gradePath, Read(gradePath));
    const auto parts = WeaponMasterReader::ParsePartsMaster(partsPath, Read(partsPath));
    std::string problems;
    // Problems of both files are gathered before throwing, so one error lists them all.
    for (const std::string& p : WeaponMasterReader::CheckGradeMaster(gradePath, grade, content.weaponCount))
        problems += p + "\n";
    for (const std::string& p : WeaponMasterReader::CheckPartsMaster(partsPath, parts, content.weaponCount))
        problems += p + "\n";
    if (!problems.empty()) throw platform::DataError(problems);
    content.grades = grade.grade;
    content.parts = parts.parts;
    return content;
}

const WeaponGradeData& ShippedContent::Grade(int weaponID, int grade) const {
    // The grade is the line's position among the weapon's own lines: for grade 3 the third match
    // is returned. Counting starts at 1, so grade 0 matches nothing and throws.
    int seen = 0;
    for (const WeaponGradeData& line : grades)
        if (line.weapon_id == weaponID && ++seen == grade) return line;
    throw platform::DataError(fmt::format("{}: no grade {} line for weapon {}",
                                          WeaponManager::c_WeaponGradeMaterFilePath, grade, weaponID));
}

Loadout ShippedContent::Equip(std::string name, std::vector<int> grades,
                              const std::vector<WeaponRate>& rates) const {
    // The parameter hides the member of the same name: this reads the loadout's grades, where
    // weapon 1 is at index 0.
    const auto gradeOf = [&](int id) { return grades[static_cast<std::size_t>(id - 1)]; };
    // The first row that matches counts, whatever its frame rate; a weapon without a row rates 0.
    const auto dps = [&](int id) {
        for (const WeaponRate& r : rates)
            if (r.weaponID == id && r.grade == gradeOf(id)) return r.bodyDps;
        return 0.0;
    };
    const auto reachesAnyDistance = [&](int id) {
        const WeaponGradeData& line = Grade(id, gradeOf(id));
        return line.range == 0 && line.reach == 0;
    };
    int main = 0, sub = 0;
    // The grade test comes first because Grade throws for grade 0. On a tie the lower ID stays,
    // and main remains 0 if no weapon qualifies.
    for (int id = 1; id <= weaponCount; ++id)
        if (gradeOf(id) > 0 && reachesAnyDistance(id) && (main == 0 || dps(id) > dps(main))) main = id;
    for (int id = 1; id <= weaponCount; ++id)
        if (gradeOf(id) > 0 && id != main && (sub == 0 || dps(id) > dps(sub))) sub = id;
    return {std::move(name), std::move(grades), main, sub};
}

Loadout ShippedContent::Starting(const std::vector<WeaponRate>& rates) const {
    std::vector<int> grades;
    for (int id = 1; id <= weaponCount; ++id)
        grades.push_back(id <= WeaponUtil::DefaultWeaponMaxID ? 1 : 0);
    return Equip("start", std::move(grades), rates);
}

Loadout ShippedContent::Best(int grade, const std::vector<WeaponRate>& rates) const {
    return Equip(fmt::format("grade {}", grade),
                 std::vector<int>(static_cast<std::size_t>(weaponCount), grade), rates);
}

Loadout ShippedContent::Trial(int weaponID, int grade) const {
    // The sub weapon must differ from the main one: weapon 3 is paired with 1, weapon 1 with 2.
    Loadout loadout{fmt::format("only {}", weaponID),
                    std::vector<int>(static_cast<std::size_t>(weaponCount), grade), weaponID,
                    weaponID == 1 ? 2 : 1};
    loadout.swaps = false;
    return loadout;
}

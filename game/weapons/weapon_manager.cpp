/*
 * Joins the scene's weapon list, two master files and the stored settings into one catalogue and
 * answers queries from it. Lookups turn an ID and a grade into a position in shared lists, so the
 * order of the master lines matters as much as their contents. An upgrade changes the grade in
 * memory and in the settings alike, whereas a newly won part goes to the settings alone and is
 * seen at the next creation.
 */
#include "game/weapons/weapon_manager.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/weapons/weapon_master_reader.h"
#include "game/weapons/weapon_util.h"
#include "platform/core/log.h"
#include "platform/data/data_error.h"
#include "platform/data/stored_settings.h"
#include "platform/data/text_resources.h"

void WeaponManager::OnCreate() {
    ReadStoredGrades();
    LoadMasterFiles();
    // Has to run last: the stored grade decides which parts to look at, and the flags are set in
    // records that LoadMasterFiles has just appended. Run before it, the flags would be cleared
    // away with the old records.
    ReadHeldParts();
}

void WeaponManager::ReadStoredGrades() {
    const auto& settings = platform::StoredSettings::Get();
    m_WeaponGradeList.clear();
    m_WeaponGradeList.reserve(m_WeaponDataList.size());
    for (int id = 1; id <= GetWeaponCount(); ++id) {
        const std::string key = GetWeaponGradeKey(id);
        const int stored = settings.GetInt(key, id <= WeaponUtil::DefaultWeaponMaxID ? 1 : 0);
        // Grades are turned into list positions later, so an outlying value is pulled into range
        // here: a stored 7 becomes 5, a stored -2 becomes 0. Only the copy in memory changes; the
        // setting keeps its value.
        const int grade = std::clamp(stored, 0, WeaponUtil::MaxGrade);
        if (grade != stored)
            platform::Log::WarningOnce(fmt::format("Stored setting {} holds {}, outside 0..{}; read as {}",
                                                   key, stored, WeaponUtil::MaxGrade, grade));
        m_WeaponGradeList.push_back(grade);
    }
}

void WeaponManager::LoadMasterFiles() {
    for (WeaponData& weapon : m_WeaponDataList) {
        weapon.Parts.clear();
        weapon.Grade.clear();
    }
    const int count = GetWeaponCount();
    std::vector<std::string> problems;

    WeaponMasterData partsMaster;
    if (const auto text = platform::TextResources::Load(c_WeaponMaterFilePath)) {
        platform::Log::Info(*text);
        try {
            // If parsing throws, partsMaster stays empty and the weapons end up without parts.
            // Problems found by the check, by contrast, do not stop the join below.
            partsMaster = WeaponMasterReader::ParsePartsMaster(c_WeaponMaterFilePath, *text);
            problems = WeaponMasterReader::CheckPartsMaster(c_WeaponMaterFilePath, partsMaster, count);
        } catch (const platform::DataError& e) {
            problems.emplace_back(e.what());
        }
    } else {
        problems.push_back(WeaponMasterReader::MissingFileMessage(c_WeaponMaterFilePath));
    }

    WeaponGradeMasterData gradeMaster;
    if (const auto text = platform::TextResources::Load(c_WeaponGradeMaterFilePath)) {
        try {
            gradeMaster = WeaponMasterReader::ParseGradeMaster(c_WeaponGradeMaterFilePath, *text);
            auto more = WeaponMasterReader::CheckGradeMaster(c_WeaponGradeMaterFilePath, gradeMaster, count);
            problems.insert(problems.end(), more.begin(), more.end());
        } catch (const platform::DataError& e) {
            problems.emplace_back(e.what());
        }
    } else {
        problems.push_back(WeaponMasterReader::MissingFileMessage(c_WeaponGradeMaterFilePath));
    }

    for (const std::string& problem : problems)
        platform::Log::Error(problem);

    // Lines naming an unknown weapon were reported above; they join nothing.
    for (const WeaponParts& part : partsMaster.parts)
        if (IsWeaponID(part.weapon_id))
            m_WeaponDataList[static_cast<std::size_t>(part.weapon_id - 1)].Parts.push_back(part);
    // Lines are appended in file order without sorting, so element g - 1 is grade g only if each
    // weapon's lines run upwards from grade 1. CheckGradeMaster reports it when they do not.
    for (const WeaponGradeData& line : gradeMaster.grade)
        if (IsWeaponID(line.weapon_id))
            m_WeaponDataList[static_cast<std::size_t>(line.weapon_id - 1)].Grade.push_back(line);
}

void WeaponManager::ReadHeldParts() {
    const auto& settings = platform::StoredSettings::Get();
    for (int index = 0; index < GetWeaponCount(); ++index) {
        // Records of other grades keep the is_have value from the file. A weapon at grade 2 has
        // its grade 3 parts looked up, at positions 8 to 11.
        const int nextGrade = m_WeaponGradeList[static_cast<std::size_t>(index)] + 1;
        const auto positions = WeaponUtil::GetWeaponPartsIndexListForGrade(nextGrade);
        if (!positions) continue;  // top grade: nothing to collect
        const int id = WeaponUtil::GetWeaponIDForWeaponIndex(index);
        auto& parts = m_WeaponDataList[static_cast<std::size_t>(index)].Parts;
        for (int k = 0; k < WeaponUtil::PartsNum; ++k) {
            const int value = settings.GetInt(GetWeaponPartsKey(id, nextGrade, k + 1), 0);
            const auto position = static_cast<std::size_t>((*positions)[static_cast<std::size_t>(k)]);
            // Only a stored 1 counts as held; the result replaces the flag from the file. A
            // position without a record is passed over.
            if (position < parts.size()) parts[position].is_have = value == 1;
        }
    }
}

int WeaponManager::GetWeaponGrade(int weaponID) const {
    if (!IsWeaponID(weaponID)) return 0;
    return m_WeaponGradeList[static_cast<std::size_t>(weaponID - 1)];
}

// The pointer leads to the line of the grade at the time of the call. After UpgradeWeapon it still
// shows the old statistics, so callers must fetch it again.
const WeaponGradeData* WeaponManager::GetGradeData(int weaponID) const {
    if (!IsWeaponID(weaponID)) return nullptr;
    const int gradeIndex = WeaponUtil::GetGradeIndexForGrade(GetWeaponGrade(weaponID));
    const auto& lines = GetWeaponDataForID(weaponID).Grade;
    if (gradeIndex < 0 || gradeIndex >= static_cast<int>(lines.size())) return nullptr;
    return &lines[static_cast<std::size_t>(gradeIndex)];
}

std::optional<WeaponManager::WeaponPartsList> WeaponManager::GetWeaponParts(int weaponID,
                                                                            bool isGradeup) const {
    if (!IsWeaponID(weaponID)) return std::nullopt;
    const int grade = GetWeaponGrade(weaponID) + (isGradeup ? 1 : 0);
    const auto positions = WeaponUtil::GetWeaponPartsIndexListForGrade(grade);
    if (!positions) return std::nullopt;
    const auto& parts = GetWeaponDataForID(weaponID).Parts;
    WeaponPartsList list;
    list.reserve(positions->size());
    for (const int position : *positions) {
        // A weapon whose parts are incomplete (reported at creation) has none.
        if (position >= static_cast<int>(parts.size())) return std::nullopt;
        list.push_back(&parts[static_cast<std::size_t>(position)]);
    }
    return list;
}

WeaponManager::WeaponPartsList WeaponManager::GetLevelClearRatingList(int level) const {
    WeaponPartsList candidates;
    for (int id = 1; id <= GetWeaponCount(); ++id) {
        // A weapon at the top grade or with incomplete parts gives no list and adds no candidates.
        // The flags tested below date from creation, so a part stored since then still appears.
        const auto parts = GetWeaponParts(id, true);
        if (!parts) continue;
        for (const WeaponParts* part : *parts)
            if (!part->is_have && part->drop_level == level) candidates.push_back(part);
    }
    return candidates;
}

void WeaponManager::UpdateHaveWeaponParts(const WeaponParts& weaponParts) {
    // The key comes from the record's own fields, while ReadHeldParts derives it from the record's
    // position. The two agree only while the parts lines are in the expected order.
    platform::StoredSettings::Get().SetInt(
        GetWeaponPartsKey(weaponParts.weapon_id, weaponParts.grade, weaponParts.type), 1);
}

void WeaponManager::UpgradeWeapon(int weaponID) {
    if (!IsWeaponID(weaponID)) {
        platform::Log::Error(
            fmt::format("UpgradeWeapon: no weapon {} in a catalogue of {}", weaponID, GetWeaponCount()));
        return;
    }
    const int next = GetWeaponGrade(weaponID) + 1;
    if (next > WeaponUtil::MaxGrade) return;
    if (!CheckCollectionParts(weaponID)) return;
    m_WeaponGradeList[static_cast<std::size_t>(weaponID - 1)] = next;
    auto& settings = platform::StoredSettings::Get();
    settings.SetInt(GetWeaponGradeKey(weaponID), next);
    settings.Flush();
}

platform::SpriteHandle WeaponManager::GetWeaponPartsSprite(int weaponID, int type) const {
    // Pictures lie four to a weapon: type 2 of weapon 3 is at 2 * 4 + 1 = 9. The type needs its
    // own test, because type 5 of weapon 1 would give 4, a valid index that belongs to type 1 of
    // weapon 2.
    const int index = WeaponUtil::GetWeaponIndexForWeaponID(weaponID) * WeaponUtil::PartsNum + type - 1;
    if (type < 1 || type > WeaponUtil::PartsNum || index < 0 ||
        index >= static_cast<int>(m_WeaponPartsSpriteList.size())) {
        platform::Log::Error(fmt::format("No picture for part type {} of weapon {} ({} pictures)", type,
                                         weaponID, m_WeaponPartsSpriteList.size()));
        return nullptr;
    }
    return m_WeaponPartsSpriteList[static_cast<std::size_t>(index)];
}

// Called only when the weapon has a next grade; a weapon without one (or
// without its parts) is never complete.
bool WeaponManager::CheckCollectionParts(int weaponID) const {
    const auto parts = GetWeaponParts(weaponID, true);
    if (!parts) return false;
    return std::all_of(parts->begin(), parts->end(), [](const WeaponParts* part) { return part->is_have; });
}

// The key patterns are the format of the saved progress: if one changes, values already stored are
// no longer found and the defaults apply.
std::string WeaponManager::GetWeaponGradeKey(int weaponID) {
    return fmt::format("Weapon{0}Grade", weaponID);
}

// The grade is the one the part leads to, not the current one: weapon 3 at grade 1 collects
// Weapon3Grade2Type1 to Weapon3Grade2Type4.
std::string WeaponManager::GetWeaponPartsKey(int weaponID, int grade, int type) {
    return fmt::format("Weapon{0}Grade{1}Type{2}", weaponID, grade, type);
}

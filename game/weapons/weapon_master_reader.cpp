/*
 * Turns the text of the two master files into records and describes what is wrong with them.
 * Parsing throws a DataError when the text cannot be read as the expected records; the checks that
 * follow leave the records unchanged and return one message per problem. They insist on line order
 * because the catalogue finds its lines by position. CheckMasterFiles runs both steps for both
 * files and makes a single report of the outcome.
 */
#include "game/weapons/weapon_master_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "game/weapons/weapon_util.h"
#include "platform/data/json_record.h"
#include "platform/data/text_resources.h"

// The names listed here are also the keys in the files, so a field added to a record has to be
// added to its list before it can be read.
ES_JSON_RECORD(WeaponGradeData, weapon_id, grade, magazine_count, fire_speed, reload_speed, shoot_interval,
               damage_force, damage_power, range, reach)
ES_JSON_RECORD(WeaponParts, weapon_id, grade, type, drop_level, drop_rate, is_have)
ES_JSON_RECORD(WeaponGradeMasterData, grade)
ES_JSON_RECORD(WeaponMasterData, parts)

namespace {

// The document must be an object holding the list: a file that parses but
// lacks it would otherwise read as a catalogue without any lines.
template <class T>
T ParseRoot(std::string_view resource, std::string_view text, const char* member) {
    const nlohmann::json document = platform::json::ParseDocument(resource, text);
    // Only the presence of the member is tested here; what it contains is left to ReadValue.
    if (!document.is_object() || !document.contains(member))
        throw platform::DataError(
            fmt::format("{}: expected an object with the array \"{}\"", resource, member));
    T out{};
    try {
        platform::json::ReadValue(document, out, std::string());
    } catch (const platform::DataError& e) {
        // ReadValue is not told which resource it works on, so the name is put in front here. The
        // type stays DataError, which is what the callers catch.
        throw platform::DataError(fmt::format("{}: {}", resource, e.what()));
    }
    return out;
}

// Guards the indexing by weapon_id - 1 in both checks. With a count of 0 it refuses every ID.
bool ValidID(int weaponID, int weaponCount) {
    return weaponID >= 1 && weaponID <= weaponCount;
}

}  // namespace

std::string WeaponMasterReader::MissingFileMessage(std::string_view resource) {
    return fmt::format("{}: the file is missing (assets folder {})", resource,
                       platform::TextResources::Root().string());
}

WeaponGradeMasterData WeaponMasterReader::ParseGradeMaster(std::string_view resource, std::string_view text) {
    return ParseRoot<WeaponGradeMasterData>(resource, text, "grade");
}

WeaponMasterData WeaponMasterReader::ParsePartsMaster(std::string_view resource, std::string_view text) {
    return ParseRoot<WeaponMasterData>(resource, text, "parts");
}

std::vector<std::string> WeaponMasterReader::CheckGradeMaster(std::string_view resource,
                                                              const WeaponGradeMasterData& data,
                                                              int weaponCount) {
    std::vector<std::string> problems;
    // Lines met so far for each weapon, at index ID - 1. The max keeps a negative count from
    // turning into a huge size.
    std::vector<int> seen(static_cast<std::size_t>(std::max(weaponCount, 0)), 0);
    // One line out of place shifts all after it: only the first is reported.
    std::vector<bool> outOfOrder(seen.size(), false);
    for (std::size_t i = 0; i < data.grade.size(); ++i) {
        const WeaponGradeData& line = data.grade[i];
        if (!ValidID(line.weapon_id, weaponCount)) {
            problems.push_back(fmt::format("{}: grade[{}]: weapon_id {} is outside 1..{}", resource, i,
                                           line.weapon_id, weaponCount));
            continue;
        }
        // A weapon without a range fires from its magazine; with none (-1) or
        // an empty one it could only ever reload.
        if (line.range == 0.0f && line.magazine_count < 1)
            problems.push_back(fmt::format(
                "{}: grade[{}]: weapon {} grade {} has magazine_count {} with range 0; a weapon without a "
                "range needs a magazine of 1 or more",
                resource, i, line.weapon_id, line.grade, line.magazine_count));
        // A negative distance would never be reached: the weapon could hit nothing.
        for (const auto& [key, value] : {std::pair{"range", line.range}, std::pair{"reach", line.reach}})
            if (value < 0.0f)
                problems.push_back(fmt::format(
                    "{}: grade[{}]: weapon {} grade {} has {} {}; it must be 0 (unlimited) or more", resource,
                    i, line.weapon_id, line.grade, key, value));
        // A gun with both values at 0 passes, as its reach is unlimited. Negative values do not
        // get this far, having been reported just above.
        if (line.range > 0.0f && line.reach > 0.0f)
            problems.push_back(fmt::format(
                "{}: grade[{}]: weapon {} grade {} has both range {} and reach {}; a reach is for guns "
                "(range 0), a close-combat weapon's range is its reach",
                resource, i, line.weapon_id, line.grade, line.range, line.reach));
        int& count = seen[static_cast<std::size_t>(line.weapon_id - 1)];
        ++count;
        // The nth line of a weapon must be grade n, though lines of different weapons may be
        // mixed. Grades 1, 3, 2 give one message, at the second line (grade 3, expected 2); the
        // third is wrong too but stays silent. Lines beyond the expected number are left to the
        // count below.
        if (count <= c_GradeLinesPerWeapon && line.grade != count &&
            !outOfOrder[static_cast<std::size_t>(line.weapon_id - 1)]) {
            outOfOrder[static_cast<std::size_t>(line.weapon_id - 1)] = true;
            problems.push_back(fmt::format("{}: grade[{}]: line {} of weapon {} has grade {}, expected {}",
                                           resource, i, count, line.weapon_id, line.grade, count));
        }
    }
    // Goes by weapon, not by line, so that a weapon without a single line is found too, with a
    // count of 0.
    for (int id = 1; id <= weaponCount; ++id) {
        const int count = seen[static_cast<std::size_t>(id - 1)];
        if (count != c_GradeLinesPerWeapon)
            problems.push_back(fmt::format("{}: weapon {} has {} grade lines, expected {}", resource, id,
                                           count, c_GradeLinesPerWeapon));
    }
    return problems;
}

std::vector<std::string> WeaponMasterReader::CheckPartsMaster(std::string_view resource,
                                                              const WeaponMasterData& data, int weaponCount) {
    std::vector<std::string> problems;
    std::vector<int> seen(static_cast<std::size_t>(std::max(weaponCount, 0)), 0);
    std::vector<bool> outOfOrder(seen.size(), false);
    for (std::size_t i = 0; i < data.parts.size(); ++i) {
        const WeaponParts& part = data.parts[i];
        if (!ValidID(part.weapon_id, weaponCount)) {
            problems.push_back(fmt::format("{}: parts[{}]: weapon_id {} is outside 1..{}", resource, i,
                                           part.weapon_id, weaponCount));
            continue;
        }
        // The position is taken before the increment, so it counts from 0 while the tally already
        // includes this part.
        const int position = seen[static_cast<std::size_t>(part.weapon_id - 1)]++;
        // A surplus part has no expected grade or type to compare with; it has been counted, so
        // the total below reports it.
        if (position >= c_PartsPerWeapon) continue;
        // Four parts make up a grade, one of each type. Position 6 gives 6 / 4 = 1, the index of
        // grade 2, and 6 % 4 + 1 = type 3.
        const int grade = WeaponUtil::GetGradeForGradeIndex(position / WeaponUtil::PartsNum);
        const int type = position % WeaponUtil::PartsNum + 1;
        if ((part.grade != grade || part.type != type) &&
            !outOfOrder[static_cast<std::size_t>(part.weapon_id - 1)]) {
            outOfOrder[static_cast<std::size_t>(part.weapon_id - 1)] = true;
            problems.push_back(fmt::format(
                "{}: parts[{}]: part {} of weapon {} is grade {} type {}, expected grade {} type {}",
                resource, i, position + 1, part.weapon_id, part.grade, part.type, grade, type));
        }
    }
    for (int id = 1; id <= weaponCount; ++id) {
        const int count = seen[static_cast<std::size_t>(id - 1)];
        if (count != c_PartsPerWeapon)
            problems.push_back(fmt::format("{}: weapon {} has {} parts, expected {}", resource, id, count,
                                           c_PartsPerWeapon));
    }
    return problems;
}

// An empty result means that no problem was found. A failure in the grade file does not end the
// run, so one report covers both files.
std::string WeaponMasterReader::CheckMasterFiles(std::string_view gradeResource,
                                                 std::string_view partsResource, int weaponCount) {
    std::vector<std::string> problems;
    const auto gradeText = platform::TextResources::Load(gradeResource);
    if (!gradeText) {
        problems.push_back(MissingFileMessage(gradeResource));
    } else {
        try {
            // When parsing throws, the check is skipped and the error text stands as the only
            // problem of this file.
            auto more =
                CheckGradeMaster(gradeResource, ParseGradeMaster(gradeResource, *gradeText), weaponCount);
            problems.insert(problems.end(), more.begin(), more.end());
        } catch (const platform::DataError& e) {
            problems.emplace_back(e.what());
        }
    }
    const auto partsText = platform::TextResources::Load(partsResource);
    if (!partsText) {
        problems.push_back(MissingFileMessage(partsResource));
    } else {
        try {
            auto more =
                CheckPartsMaster(partsResource, ParsePartsMaster(partsResource, *partsText), weaponCount);
            problems.insert(problems.end(), more.begin(), more.end());
        } catch (const platform::DataError& e) {
            problems.emplace_back(e.what());
        }
    }
    std::string report;
    for (const auto& p : problems) {
        // The line break goes in before each problem but the first, so the report has none at its
        // end.
        if (!report.empty()) report += '\n';
        report += p;
    }
    return report;
}

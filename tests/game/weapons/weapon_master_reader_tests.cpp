// Bad master files: the startup check names the file and the entry, and a
// manager built over the same files logs it and stays safe to ask.
#include <gtest/gtest.h>

#include <regex>

#include "game/scenes/game_setup.h"
#include "game/scenes/weapon_catalogue.h"
#include "game/weapons/weapon_master_reader.h"
#include "platform/app/startup_checks.h"
#include "platform/core/engine.h"
#include "platform/data/text_resources.h"
#include "weapons_fixture.h"

using platform::LogLevel;

namespace {

constexpr const char* c_Grade = "Weapon/WeaponGradeMaster";
constexpr const char* c_Parts = "Weapon/WeaponPartsMaster";

// The fixture file with its `index`-th line (0 = the first entry) edited.
std::string EditLine(std::string text, int index, const std::string& from, const std::string& to) {
    // The search starts at 1 to pass over the brace that opens the whole file; the next one opens
    // entry 0.
    std::size_t pos = text.find('{', 1);
    for (int i = 0; i < index; ++i)
        pos = text.find('{', pos + 1);
    const std::size_t end = text.find('}', pos);
    const std::size_t at = text.find(from, pos);
    // A match beyond the closing brace belongs to a later entry and fails here. So does a text
    // that is not found, as npos is the largest value.
    EXPECT_LT(at, end) << "fixture edit " << from;
    return text.replace(at, from.size(), to);
}

std::string DropLine(std::string text, int index) {
    std::size_t pos = text.find('{', 1);
    for (int i = 0; i < index; ++i)
        pos = text.find('{', pos + 1);
    // The + 2 takes the closing brace and the character after it, which is the separating comma as
    // long as the entry is not the last. With braces at 30 and 100 it removes 72 characters, 30 to
    // 101.
    return text.erase(pos, text.find('}', pos) + 2 - pos);
}

class WeaponMasterCheckTest : public WeaponsTest {
protected:
    // An empty result means that both files passed. The weapon count sets the upper limit for
    // weapon_id.
    std::string Check() const {
        return WeaponMasterReader::CheckMasterFiles(c_Grade, c_Parts, c_WeaponCount);
    }
};

TEST_F(WeaponMasterCheckTest, TheFixtureFilesPass) {
    EXPECT_EQ(Check(), "");
    // No magazine is for weapons with a range, which never reload.
    std::string grade = EditLine(FixtureGradeMaster(), 0, "\"magazine_count\": 11", "\"magazine_count\": -1");
    grade = EditLine(grade, 0, "\"range\": 0", "\"range\": 2");
    // A gun's reach; lines without one reach any distance.
    WriteAsset(c_Grade, EditLine(grade, 1, "\"range\": 0", "\"range\": 0, \"reach\": 4.5"));
    EXPECT_EQ(Check(), "");
}

// The game's set-up registers the check, so the runner refuses to start.
TEST_F(WeaponMasterCheckTest, TheGameRefusesToStartOnAMissingFile) {
    platform::StartupChecks::Clear();
    platform::Engine engine;
    RegisterGame(engine);
    platform::TextResources::SetRoot(ES_SOURCE_ASSETS_DIR);
    EXPECT_EQ(platform::StartupChecks::RunAll(), std::vector<std::string>{});

    // The shipped grade file beside no parts file (and the shipped score, so
    // that only the weapons' check has something to say).
    const auto shippedGrade = platform::TextResources::Load(c_Grade);
    ASSERT_TRUE(shippedGrade);
    const auto instruments = platform::TextResources::Load("audio/instruments");
    const auto score = platform::TextResources::Load("audio/score");
    ASSERT_TRUE(instruments && score);
    platform::TextResources::SetRoot(m_Root);
    WriteAsset(c_Grade, *shippedGrade);
    std::filesystem::create_directories(m_Root / "audio");
    WriteAsset("audio/instruments", *instruments);
    WriteAsset("audio/score", *score);
    RemoveAsset(c_Parts);
    const auto errors = platform::StartupChecks::RunAll();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(std::string(WeaponCatalogue::c_StartupCheckName) +
                                  ": Weapon/WeaponPartsMaster: the file is missing",
                              0),
              0u)
        << errors[0];
    platform::StartupChecks::Clear();
}

struct BadFile {
    const char* name;
    const char* resource;
    std::string text;  // empty: the file is missing
    const char* message;
};

// Fixture grade lines go grade by grade, weapon 3 first: line 3g + (3 - w)
// holds weapon w at grade g + 1. Parts go weapon 3, 2, 1, twenty each.
std::vector<BadFile> BadFiles() {
    const std::string grade = FixtureGradeMaster(), parts = FixturePartsMaster();
    return {
        {"missing grade file", c_Grade, "", "Weapon/WeaponGradeMaster: the file is missing"},
        {"missing parts file", c_Parts, "", "Weapon/WeaponPartsMaster: the file is missing"},
        {"truncated JSON", c_Parts, parts.substr(0, 200), "Weapon/WeaponPartsMaster: line 4, column"},
        {"empty file", c_Grade, " \n", "Weapon/WeaponGradeMaster: line 2, column 1: the text is empty"},
        {"wrong type", c_Grade, EditLine(grade, 2, "\"damage_power\": 11", "\"damage_power\": \"x\""),
         "Weapon/WeaponGradeMaster: grade[2].damage_power: expected a number, found a string"},
        {"no list", c_Parts, R"({"part": []})",
         R"(Weapon/WeaponPartsMaster: expected an object with the array "parts")"},
        {"weapon_id above N", c_Parts, EditLine(parts, 7, "\"weapon_id\": 3", "\"weapon_id\": 4"),
         "Weapon/WeaponPartsMaster: parts[7]: weapon_id 4 is outside 1..3"},
        {"weapon_id 0", c_Grade, EditLine(grade, 0, "\"weapon_id\": 3", "\"weapon_id\": 0"),
         "Weapon/WeaponGradeMaster: grade[0]: weapon_id 0 is outside 1..3"},
        {"four grade lines", c_Grade, DropLine(grade, 13),
         "Weapon/WeaponGradeMaster: weapon 2 has 4 grade lines, expected 5"},
        {"grades out of order", c_Grade, EditLine(grade, 5, "\"grade\": 2", "\"grade\": 3"),
         "Weapon/WeaponGradeMaster: grade[5]: line 2 of weapon 1 has grade 3, expected 2"},
        {"nineteen parts", c_Parts, DropLine(parts, 50),
         "Weapon/WeaponPartsMaster: weapon 1 has 19 parts, expected 20"},
        {"twenty-one parts", c_Parts, EditLine(parts, 20, "\"weapon_id\": 2", "\"weapon_id\": 3"),
         "Weapon/WeaponPartsMaster: weapon 3 has 21 parts, expected 20"},
        // A weapon without a range that could only ever reload.
        {"no magazine without a range", c_Grade,
         EditLine(grade, 4, "\"magazine_count\": 12", "\"magazine_count\": -1"),
         "Weapon/WeaponGradeMaster: grade[4]: weapon 2 grade 2 has magazine_count -1 with range 0"},
        {"empty magazine without a range", c_Grade,
         EditLine(grade, 0, "\"magazine_count\": 11", "\"magazine_count\": 0"),
         "Weapon/WeaponGradeMaster: grade[0]: weapon 3 grade 1 has magazine_count 0 with range 0"},
        // Distances that no enemy is ever nearer than, and a line that is both
        // a gun and a close-combat weapon.
        {"negative reach", c_Grade, EditLine(grade, 3, "\"range\": 0", "\"range\": 0, \"reach\": -2"),
         "Weapon/WeaponGradeMaster: grade[3]: weapon 3 grade 2 has reach -2; it must be 0 (unlimited) or "
         "more"},
        {"negative range", c_Grade, EditLine(grade, 1, "\"range\": 0", "\"range\": -1"),
         "Weapon/WeaponGradeMaster: grade[1]: weapon 2 grade 1 has range -1; it must be 0 (unlimited) or "
         "more"},
        {"reach beside a range", c_Grade, EditLine(grade, 2, "\"range\": 0", "\"range\": 2, \"reach\": 3"),
         "Weapon/WeaponGradeMaster: grade[2]: weapon 1 grade 1 has both range 2 and reach 3"},
        {"types out of order", c_Parts, EditLine(parts, 41, "\"type\": 2", "\"type\": 3"),
         "Weapon/WeaponPartsMaster: parts[41]: part 2 of weapon 1 is grade 1 type 3, expected grade 1 type "
         "2"},
    };
}

TEST_F(WeaponMasterCheckTest, BadFilesAreNamedWithTheEntry) {
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.name);
        // Both files are written anew for each case, because the one before may have changed or
        // removed either of them.
        WriteAsset(c_Grade, FixtureGradeMaster());
        WriteAsset(c_Parts, FixturePartsMaster());
        // An empty text stands for removal, so the case of an empty file uses a blank and a line
        // break instead.
        if (bad.text.empty())
            RemoveAsset(bad.resource);
        else
            WriteAsset(bad.resource, bad.text);
        // The message only has to occur somewhere in the result, which may say more than that.
        EXPECT_NE(Check().find(bad.message), std::string::npos) << Check();
    }
}

TEST_F(WeaponMasterCheckTest, AManagerOverBadFilesLogsAndStaysInRange) {
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.name);
        WriteAsset(c_Grade, FixtureGradeMaster());
        WriteAsset(c_Parts, FixturePartsMaster());
        if (bad.text.empty())
            RemoveAsset(bad.resource);
        else
            WriteAsset(bad.resource, bad.text);
        m_Log.clear();
        platform::StoredSettings::Get().ResetInMemory();
        // The top grade is stored for weapon 2 so that the manager is asked for a fifth line even
        // where the file has just four for that weapon.
        platform::StoredSettings::Get().SetInt("Weapon2Grade", 5);

        WeaponManager& manager = CreateManager();

        EXPECT_TRUE(Logged(LogLevel::Error, bad.message));
        // Every question has an answer within the lists it has; nothing crashes.
        for (int id = 1; id <= c_WeaponCount; ++id) {
            const WeaponData& weapon = manager.GetWeaponDataForID(id);
            // Null is an allowed answer over a bad file. What does come back must belong to the
            // weapon that was asked for.
            if (const WeaponGradeData* data = manager.GetGradeData(id)) {
                EXPECT_EQ(data->weapon_id, id);
            }
            for (bool isGradeup : {false, true}) {
                const auto parts = manager.GetWeaponParts(id, isGradeup);
                // Having no parts list is allowed as well.
                if (!parts) continue;
                for (const WeaponParts* part : *parts)
                    EXPECT_EQ(part->weapon_id, id);
            }
            for (const WeaponParts& part : weapon.Parts)
                EXPECT_EQ(part.weapon_id, id);
            // The upgrade is called after the reading checks, as it may change the grade. Nothing
            // about its result is checked; it only has to return.
            manager.UpgradeWeapon(id);
        }
        // All ten floors are asked after the upgrades, and no candidate may name a weapon beyond
        // the catalogue's three.
        for (int level = 1; level <= 10; ++level)
            for (const WeaponParts* part : manager.GetLevelClearRatingList(level))
                EXPECT_LE(part->weapon_id, c_WeaponCount);
    }
}

}  // namespace

// The shipped weapon content: the two master files under assets/Weapon and
// the scene's weapon list and part pictures. A content edit that breaks the
// layout or the rules below fails with the entry it broke.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "game/scenes/weapon_catalogue.h"
#include "game/weapons/weapon_manager.h"
#include "game/weapons/weapon_master_reader.h"
#include "game/weapons/weapon_util.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/stored_settings.h"
#include "platform/data/text_resources.h"

namespace {

constexpr const char* c_Grade = "Weapon/WeaponGradeMaster";
constexpr const char* c_Parts = "Weapon/WeaponPartsMaster";

// Floors on which a part of each grade may drop: creation parts anywhere (a
// first pass finds some on every floor), then each grade a few floors further
// up, the top grade's on the last floors.
struct FloorBand {
    // Both ends belong to the band.
    int lowest;
    int highest;
};
// Indexed by grade - 1: grade 4 is entry 3 and may drop on floors 6 to 9. Neighbouring bands
// overlap, so one floor can offer parts of several grades.
constexpr FloorBand c_FloorBands[WeaponUtil::MaxGrade] = {{1, 10}, {1, 5}, {4, 7}, {6, 9}, {8, 10}};
constexpr int c_LowestRate = 50;
constexpr int c_HighestRate = 80;
constexpr int c_TopFloor = 10;

class WeaponContentTest : public ::testing::Test {
protected:
    // The resource root is shared by the whole process, so the old one is kept for TearDown. gtest
    // runs TearDown even when the assert below fails, so the root is put back in that case as
    // well.
    void SetUp() override {
        m_PreviousRoot = platform::TextResources::Root();
        platform::TextResources::SetRoot(ES_SOURCE_ASSETS_DIR);
        const auto gradeText = platform::TextResources::Load(c_Grade);
        const auto partsText = platform::TextResources::Load(c_Parts);
        ASSERT_TRUE(gradeText && partsText) << "the master files are missing under " << ES_SOURCE_ASSETS_DIR;
        // Only the parsed lists are kept here. Whether the layout is right is judged by
        // CheckWeaponMasterData in the first test.
        m_Grade = WeaponMasterReader::ParseGradeMaster(c_Grade, *gradeText).grade;
        m_Parts = WeaponMasterReader::ParsePartsMaster(c_Parts, *partsText).parts;
        m_Count = WeaponCatalogue::WeaponCount();
    }
    void TearDown() override { platform::TextResources::SetRoot(m_PreviousRoot); }

    // Each weapon's lines in file order, with their positions in the file.
    std::vector<std::vector<std::size_t>> LinesByWeapon() const {
        // Slot weapon_id - 1 holds the weapon's positions. An id of 0 turns into a huge index and,
        // like an id above the count, makes at() throw instead of writing outside the list.
        std::vector<std::vector<std::size_t>> byWeapon(static_cast<std::size_t>(m_Count));
        for (std::size_t i = 0; i < m_Grade.size(); ++i)
            byWeapon.at(static_cast<std::size_t>(m_Grade[i].weapon_id - 1)).push_back(i);
        return byWeapon;
    }
    // Names the entry by its position in the file, so a failure leads straight to the line to
    // correct.
    std::string Line(std::size_t i) const {
        return fmt::format("{}: grade[{}] (weapon {} grade {})", c_Grade, i, m_Grade[i].weapon_id,
                           m_Grade[i].grade);
    }
    std::string Part(std::size_t i) const {
        const WeaponParts& p = m_Parts[i];
        return fmt::format("{}: parts[{}] (weapon {} grade {} type {})", c_Parts, i, p.weapon_id, p.grade,
                           p.type);
    }

    std::filesystem::path m_PreviousRoot;
    std::vector<WeaponGradeData> m_Grade;
    std::vector<WeaponParts> m_Parts;
    int m_Count = 0;
};

TEST_F(WeaponContentTest, FilesFitTheSceneListAndItsLayout) {
    // The check returns its complaint as text; an empty one means that the files fit.
    EXPECT_EQ(WeaponCatalogue::CheckWeaponMasterData(), "");

    const auto list = WeaponCatalogue::WeaponDataList();
    ASSERT_GT(m_Count, WeaponUtil::DefaultWeaponMaxID) << "no weapon left to create";
    std::set<std::string> names;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const WeaponData& w = list[i];
        SCOPED_TRACE(fmt::format("scene weapon list [{}] {}", i, w.Name));
        // The id has to follow from the position, because lookups go by id - 1: the entry at index
        // 0 is weapon 1.
        EXPECT_EQ(w.ID, static_cast<int>(i) + 1);
        EXPECT_FALSE(w.Name.empty());
        // insert reports false in second when the name is already in the set.
        EXPECT_TRUE(names.insert(w.Name).second) << "a second weapon of that name";
        EXPECT_FALSE(w.DescriptionEN.empty());
        // The Japanese text is written in Japanese, the English one in ASCII.
        EXPECT_TRUE(std::any_of(w.DescriptionJA.begin(), w.DescriptionJA.end(),
                                [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
        // char may be signed, and then the bytes of non-ASCII text are negative and would pass a
        // plain comparison with 0x80. The cast prevents that.
        EXPECT_TRUE(std::all_of(w.DescriptionEN.begin(), w.DescriptionEN.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
        // The scene list carries names and texts only; grades and parts come from the master
        // files.
        EXPECT_TRUE(w.Parts.empty() && w.Grade.empty());
    }
}

TEST_F(WeaponContentTest, StatisticsImproveGradeByGrade) {
    for (const auto& lines : LinesByWeapon()) {
        ASSERT_EQ(lines.size(), 5u);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const WeaponGradeData& s = m_Grade[lines[k]];
            SCOPED_TRACE(Line(lines[k]));
            EXPECT_GT(s.damage_power, 0);
            EXPECT_GE(s.damage_force, 0);
            EXPECT_GT(s.shoot_interval, 0);
            EXPECT_GT(s.fire_speed, 0);
            EXPECT_GT(s.reload_speed, 0);
            EXPECT_TRUE(s.magazine_count > 0 || s.magazine_count == -1) << "magazine " << s.magazine_count;
            // No magazine exactly when the weapon is a close-combat one.
            EXPECT_EQ(s.magazine_count == -1, s.range > 0)
                << "magazine " << s.magazine_count << ", range " << s.range;
            if (k == 0) continue;
            const WeaponGradeData& p = m_Grade[lines[k - 1]];
            EXPECT_GT(s.damage_power, p.damage_power);
            EXPECT_LE(s.shoot_interval, p.shoot_interval);
            EXPECT_GE(s.fire_speed, p.fire_speed);
            EXPECT_GE(s.reload_speed, p.reload_speed);
            EXPECT_GE(s.damage_force, p.damage_force);
            EXPECT_GE(s.magazine_count, p.magazine_count);
            EXPECT_GE(s.range, p.range);
            // A gun's reach grows with its grades, or it has none at any.
            EXPECT_EQ(s.reach > 0, p.reach > 0);
            EXPECT_GE(s.reach, p.reach);
        }
        // The window's bars run from the first grade's value to the last
        // one's: each shown statistic must differ between the two.
        const WeaponGradeData& first = m_Grade[lines.front()];
        const WeaponGradeData& last = m_Grade[lines.back()];
        SCOPED_TRACE(Line(lines.back()));
        EXPECT_LT(last.shoot_interval, first.shoot_interval);
        EXPECT_GT(last.fire_speed, first.fire_speed);
        if (last.magazine_count != -1) {
            EXPECT_GT(last.magazine_count, first.magazine_count);
            EXPECT_GT(last.reload_speed, first.reload_speed);
        }
    }
}

TEST_F(WeaponContentTest, PartsDropWhereAPlayerAtThatGradeCanGo) {
    std::set<int> floorsNamed;
    for (std::size_t i = 0; i < m_Parts.size(); ++i) {
        const WeaponParts& p = m_Parts[i];
        SCOPED_TRACE(Part(i));
        // This is an assert because the grade indexes c_FloorBands on the next line.
        ASSERT_TRUE(p.grade >= 1 && p.grade <= WeaponUtil::MaxGrade);
        const FloorBand band = c_FloorBands[p.grade - 1];
        EXPECT_GE(p.drop_level, band.lowest);
        EXPECT_LE(p.drop_level, band.highest);
        EXPECT_GE(p.drop_rate, c_LowestRate);
        EXPECT_LE(p.drop_rate, c_HighestRate);
        EXPECT_FALSE(p.is_have) << "held parts come from the store, not the file";
        floorsNamed.insert(p.drop_level);
    }
    // The bands alone would let all parts of a grade sit on one floor, so each floor from 1 to 10
    // is also required to have at least one part.
    for (int floor = 1; floor <= c_TopFloor; ++floor)
        EXPECT_TRUE(floorsNamed.count(floor)) << "no part drops on floor " << floor;
}

TEST_F(WeaponContentTest, PicturesTellEveryWeaponAndTypeApart) {
    const auto& sprites = WeaponCatalogue::WeaponPartsSpriteList();
    // The list is flat: the four types of weapon 1, then those of weapon 2, and so on.
    ASSERT_EQ(sprites.size(), static_cast<std::size_t>(m_Count * WeaponUtil::PartsNum));
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        // Picture 5, for example, is weapon 5 / 4 + 1 = 2 and type 5 % 4 + 1 = 2.
        SCOPED_TRACE(fmt::format("picture {} (weapon {} type {})", i, i / 4 + 1, i % 4 + 1));
        ASSERT_NE(sprites[i], nullptr);
        EXPECT_EQ(sprites[i]->Width(), WeaponCatalogue::c_PartsSpriteSize);
        EXPECT_EQ(sprites[i]->Height(), WeaponCatalogue::c_PartsSpriteSize);
        // Comparing with the earlier pictures only covers each pair once. Names and pixels are
        // tested apart, so one picture shipped under two names fails too.
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(sprites[i]->Name(), sprites[j]->Name()) << "same name as picture " << j;
            EXPECT_NE(sprites[i]->Pixels(), sprites[j]->Pixels()) << "same pixels as picture " << j;
        }
    }
}

// The shipped catalogue through the manager, as the main scene builds it,
// over a fresh store.
TEST_F(WeaponContentTest, AFreshStartOverTheShippedCatalogue) {
    auto& settings = platform::StoredSettings::Get();
    // The store is one shared object, so grades or parts left by another test would spoil the
    // fresh start. It is emptied again at the end for the same reason.
    settings.ResetInMemory();
    platform::Log::SetEchoToStderr(false);  // the parts file goes to the log whole
    platform::Scene scene("main");
    WeaponManager* manager = nullptr;
    {
        // The manager is added while the build scope is open, and the questions are asked after it
        // has closed. That is why the pointer is declared outside the block.
        platform::Scene::BuildScope build(scene);
        manager = &WeaponCatalogue::AddWeaponManager(scene.CreateObject("WeaponManager"));
    }
    platform::Log::SetEchoToStderr(true);
    ASSERT_EQ(manager->GetWeaponCount(), m_Count);
    for (int id = 1; id <= m_Count; ++id) {
        SCOPED_TRACE(manager->GetWeaponDataForID(id).Name);
        const WeaponGradeData* data = manager->GetGradeData(id);
        // Default weapons begin at grade 1 and have statistics; a weapon still to be created has
        // none and gives null.
        ASSERT_EQ(data != nullptr, id <= WeaponUtil::DefaultWeaponMaxID);
        if (data) {
            EXPECT_EQ(data->grade, 1);
        }
        // With true the parts of the next grade are asked for. No weapon of a fresh store is at
        // the top grade, so each must have some.
        EXPECT_TRUE(manager->GetWeaponParts(id, true));
    }
    // Weapon 2 type 1 is picture (2 - 1) * 4 + (1 - 1) = 4.
    EXPECT_EQ(manager->GetWeaponPartsSprite(2, 1), WeaponCatalogue::WeaponPartsSpriteList()[4]);

    // A player who clears every floor once is offered every creation part.
    std::set<int> offered;
    for (int level = 1; level <= c_TopFloor; ++level)
        for (const WeaponParts* part : manager->GetLevelClearRatingList(level))
            if (part->grade == 1) offered.insert(part->weapon_id * 10 + part->type);
    // Default weapons begin at grade 1 and need no creation parts, so only the others count, with
    // four types each.
    EXPECT_EQ(offered.size(), static_cast<std::size_t>((m_Count - WeaponUtil::DefaultWeaponMaxID) * 4));
    settings.ResetInMemory();
}

}  // namespace

// WeaponManager over the three-weapon fixture: the catalogue built at
// creation, held parts, drop candidates, upgrades and pictures.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "game/weapons/weapon_util.h"
#include "weapons_fixture.h"

using platform::LogLevel;
using platform::StoredSettings;

namespace {

class WeaponManagerTest : public WeaponsTest {};

// Grade g covers the positions from 4 * (g - 1) to 4 * g - 1 in a weapon's part list. A grade
// outside 1 to 5 gives no list at all rather than an empty one.
TEST(WeaponUtilTest, PartPositionsOfAGrade) {
    EXPECT_FALSE(WeaponUtil::GetWeaponPartsIndexListForGrade(0));
    EXPECT_FALSE(WeaponUtil::GetWeaponPartsIndexListForGrade(6));
    EXPECT_EQ(WeaponUtil::GetWeaponPartsIndexListForGrade(1), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(WeaponUtil::GetWeaponPartsIndexListForGrade(3), (std::vector<int>{8, 9, 10, 11}));
    EXPECT_EQ(WeaponUtil::GetWeaponPartsIndexListForGrade(5), (std::vector<int>{16, 17, 18, 19}));
}

TEST_F(WeaponManagerTest, EmptyStoreOwnsTheDefaultWeaponsAtGradeOne) {
    WeaponManager& manager = CreateManager();

    for (int id = 1; id <= c_WeaponCount; ++id) {
        SCOPED_TRACE(id);
        const WeaponData& weapon = manager.GetWeaponDataForID(id);
        EXPECT_EQ(weapon.ID, id);
        // The interleaved files join into each weapon's own sequence.
        ASSERT_EQ(weapon.Grade.size(), 5u);
        ASSERT_EQ(weapon.Parts.size(), 20u);
        for (int g = 1; g <= 5; ++g) {
            EXPECT_EQ(weapon.Grade[g - 1].weapon_id, id);
            // The fixture's damage tells weapon and grade at once: weapon 2 at grade 3 has 23. A
            // line joined to the wrong weapon or place therefore shows in the number.
            EXPECT_EQ(weapon.Grade[g - 1].damage_power, 10 * id + g);
        }
        // Position 7, for example, must be grade 7 / 4 + 1 = 2 and type 7 % 4 + 1 = 4.
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ((PartKey{weapon.Parts[i].weapon_id, weapon.Parts[i].grade, weapon.Parts[i].type}),
                      (PartKey{id, i / 4 + 1, i % 4 + 1}));
    }
    EXPECT_EQ(manager.GetWeaponGrade(1), 1);
    EXPECT_EQ(manager.GetWeaponGrade(2), 1);
    // Weapon 3 is not a default weapon, so it begins at grade 0, which stands for not yet created
    // and has no statistics.
    EXPECT_EQ(manager.GetWeaponGrade(3), 0);
    ASSERT_NE(manager.GetGradeData(1), nullptr);
    EXPECT_EQ(manager.GetGradeData(1)->damage_power, 11);
    EXPECT_EQ(manager.GetGradeData(2)->damage_power, 21);
    EXPECT_EQ(manager.GetGradeData(3), nullptr);
    // The parts text goes to the log as it is.
    EXPECT_TRUE(Logged(LogLevel::Info, FixturePartsMaster()));
    EXPECT_FALSE(Logged(LogLevel::Error, ""));
}

TEST_F(WeaponManagerTest, CurrentAndNextPartsByGrade) {
    struct Case {
        int storedGrade;
        std::optional<int> current;  // grade of the parts given, or nothing
        std::optional<int> next;
    };
    // The two ends are the special cases: grade 0 has no current parts, and grade 5 has no next
    // ones.
    const Case cases[] = {{0, {}, 1}, {1, 1, 2}, {4, 4, 5}, {5, 5, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedGrade);
        // The stored grade is read when the manager is created, so it is set first and each case
        // gets a new manager.
        StoredSettings::Get().SetInt("Weapon3Grade", c.storedGrade);
        WeaponManager& manager = CreateManager();
        // The flag false asks for the current grade's parts and true for the next grade's.
        for (const auto& [isGradeup, expected] : {std::pair{false, c.current}, std::pair{true, c.next}}) {
            const auto parts = manager.GetWeaponParts(3, isGradeup);
            ASSERT_EQ(parts.has_value(), expected.has_value());
            // Having no list is the expected answer at the ends, and there is nothing further to
            // compare.
            if (!parts) continue;
            EXPECT_EQ(Keys(*parts),
                      (std::vector<PartKey>{
                          {3, *expected, 1}, {3, *expected, 2}, {3, *expected, 3}, {3, *expected, 4}}));
            // The list points at the catalogue's own records.
            EXPECT_EQ((*parts)[0], &manager.GetWeaponDataForID(3).Parts[(*expected - 1) * 4]);
        }
    }
}

TEST_F(WeaponManagerTest, OnlyTheNextGradesPartsAreReadAsHeld) {
    struct Case {
        int storedGrade;
        std::optional<int> heldGrade;
    };
    const Case cases[] = {{0, 1}, {2, 3}, {5, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedGrade);
        StoredSettings::Get().SetInt("Weapon3Grade", c.storedGrade);
        // All twenty parts are marked as held in the store, so a part that reads as not held was
        // left out by the manager and not by the test.
        StoreAllPartsOf(3);
        const WeaponManager& manager = CreateManager();
        // An empty heldGrade equals no number, so at the top grade all the parts must read as not
        // held.
        for (const WeaponParts& part : manager.GetWeaponDataForID(3).Parts)
            EXPECT_EQ(part.is_have, c.heldGrade == part.grade)
                << PartKey{part.weapon_id, part.grade, part.type};
    }
}

TEST_F(WeaponManagerTest, AStoredFlagOtherThanOneIsNotHeld) {
    // The second argument is the value stored for each part. Afterwards type 2 alone is set to 1,
    // and it is the only one that may count as held.
    StoreAllPartsOf(3, 2);
    StoredSettings::Get().SetInt("Weapon3Grade1Type2", 1);
    const WeaponManager& manager = CreateManager();
    const auto& parts = manager.GetWeaponDataForID(3).Parts;
    EXPECT_FALSE(parts[0].is_have);
    EXPECT_TRUE(parts[1].is_have);
    EXPECT_FALSE(parts[2].is_have);
}

TEST_F(WeaponManagerTest, StoredGradeOutsideTheRangeReadsAsTheNearestGrade) {
    // Each pair is the stored value and the grade read from it: below the range gives 0, above it
    // gives 5.
    const std::pair<int, int> cases[] = {{-3, 0}, {6, 5}, {99, 5}};
    for (const auto& [stored, read] : cases) {
        SCOPED_TRACE(stored);
        // The log is kept from case to case, so without this an earlier warning could be mistaken
        // for the present one.
        m_Log.clear();
        StoredSettings::Get().SetInt("Weapon1Grade", stored);
        const WeaponManager& manager = CreateManager();
        EXPECT_EQ(manager.GetWeaponGrade(1), read);
        EXPECT_EQ(manager.GetGradeData(1) != nullptr, read > 0);
        EXPECT_TRUE(Logged(LogLevel::Warning, fmt::format("Weapon1Grade holds {}", stored)));
    }
}

TEST_F(WeaponManagerTest, CandidatesInWeaponThenTypeOrder) {
    // Weapon 1 holds one part of its next grade, weapon 2 is at the top grade.
    auto& settings = StoredSettings::Get();
    settings.SetInt("Weapon1Grade", 1);
    // Type 2 of weapon 1's next grade is held already, which is why {1, 2, 2} is missing from the
    // floor 2 lists below.
    settings.SetInt("Weapon1Grade2Type2", 1);
    struct Case {
        int weapon2Grade;
        int level;
        std::vector<PartKey> expected;
    };
    // The fixture drops grade 2 types 1 to 3 on floor 2 and type 4 on floor 7. A part is a
    // candidate only if it is of its weapon's next grade, drops on the asked floor and is not held
    // yet.
    const std::vector<Case> cases = {
        {1, 2, {{1, 2, 1}, {1, 2, 3}, {2, 2, 1}, {2, 2, 2}, {2, 2, 3}}},
        {1, 7, {{1, 2, 4}, {2, 2, 4}}},
        {1, 1, {{3, 1, 1}, {3, 1, 2}, {3, 1, 3}}},  // weapon 3 not yet created
        {1, 6, {{3, 1, 4}}},
        {1, 3, {}},  // no next grade names it
        {5, 2, {{1, 2, 1}, {1, 2, 3}}},
        {5, 10, {}},  // weapon 2's grade-5 parts are not candidates at grade 5
        {4, 10, {{2, 5, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "weapon 2 at " << c.weapon2Grade << ", floor " << c.level);
        settings.SetInt("Weapon2Grade", c.weapon2Grade);
        const WeaponManager& manager = CreateManager();
        EXPECT_EQ(Keys(manager.GetLevelClearRatingList(c.level)), c.expected);
    }
}

TEST_F(WeaponManagerTest, ADroppedPartIsStoredAtOnceButCountsFromTheNextLoad) {
    WeaponManager& manager = CreateManager();
    // The list holds pointers to the manager's own records, so before[1] can show further down
    // whether the record itself was changed.
    const auto before = manager.GetLevelClearRatingList(1);
    ASSERT_EQ(Keys(before), (std::vector<PartKey>{{3, 1, 1}, {3, 1, 2}, {3, 1, 3}}));

    manager.UpdateHaveWeaponParts(*before[1]);
    // One key is written and nothing is flushed; the flush count of 0 is part of what is checked.
    EXPECT_EQ(m_Writes, std::vector<std::string>{"Weapon3Grade1Type2=1"});
    EXPECT_EQ(m_Flushes, 0);
    EXPECT_FALSE(before[1]->is_have);
    // The record in memory keeps its old state, so the same part stays among the candidates until
    // a manager is built from the store again.
    EXPECT_EQ(Keys(manager.GetLevelClearRatingList(1)), Keys(before));

    const WeaponManager& reloaded = CreateManager();
    EXPECT_EQ(Keys(reloaded.GetLevelClearRatingList(1)), (std::vector<PartKey>{{3, 1, 1}, {3, 1, 3}}));
}

TEST_F(WeaponManagerTest, UpgradeNeedsAllFourPartsOfTheNextGrade) {
    struct Case {
        const char* name;
        int weaponID;
        int storedGrade;
        int heldTypes;  // parts of the next grade held, types 1..heldTypes
        int expectedGrade;
    };
    const Case cases[] = {
        {"create from grade 0", 3, 0, 4, 1},
        {"three of four held", 3, 0, 3, 0},
        {"none held", 1, 1, 0, 1},
        {"upgrade to the top grade", 1, 4, 4, 5},
        {"three of four for the top grade", 2, 4, 3, 4},
        {"already at the top grade", 2, 5, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& settings = StoredSettings::Get();
        // The store is emptied for each case, or parts held in an earlier one would count in the
        // next.
        settings.ResetInMemory();
        settings.SetInt(fmt::format("Weapon{}Grade", c.weaponID), c.storedGrade);
        // At the top grade no further grade exists. Storing all the parts shows that even a full
        // set does not lift the weapon past grade 5.
        if (c.storedGrade == WeaponUtil::MaxGrade) StoreAllPartsOf(c.weaponID);
        for (int t = 1; t <= c.heldTypes; ++t)
            settings.SetInt(fmt::format("Weapon{}Grade{}Type{}", c.weaponID, c.storedGrade + 1, t), 1);
        WeaponManager& manager = CreateManager();
        // Cleared after the set-up, so that only what UpgradeWeapon does is counted.
        m_Writes.clear();
        m_Flushes = 0;

        manager.UpgradeWeapon(c.weaponID);

        EXPECT_EQ(manager.GetWeaponGrade(c.weaponID), c.expectedGrade);
        // A refused upgrade must leave the store untouched, without even writing the same grade
        // again.
        if (c.expectedGrade == c.storedGrade) {
            EXPECT_TRUE(m_Writes.empty());
            EXPECT_EQ(m_Flushes, 0);
        } else {
            EXPECT_EQ(m_Writes,
                      std::vector<std::string>{fmt::format("Weapon{}Grade={}", c.weaponID, c.expectedGrade)});
            // Unlike a dropped part, an upgrade is flushed at once, and exactly one time.
            EXPECT_EQ(m_Flushes, 1);
        }
    }
}

TEST_F(WeaponManagerTest, ACreatedWeaponHasItsGradeOneStatisticsAndFreshParts) {
    for (int t = 1; t <= 4; ++t)
        StoredSettings::Get().SetInt(fmt::format("Weapon3Grade1Type{}", t), 1);
    WeaponManager& manager = CreateManager();
    manager.UpgradeWeapon(3);

    ASSERT_NE(manager.GetGradeData(3), nullptr);
    EXPECT_EQ(manager.GetGradeData(3)->damage_power, 31);
    // The weapon is now at grade 1, so its next parts are those of grade 2, and none of them is
    // stored as held.
    const auto parts = manager.GetWeaponParts(3, true);
    ASSERT_TRUE(parts);
    for (const WeaponParts* part : *parts)
        EXPECT_FALSE(part->is_have);
    // The creation parts are not spent, only no longer read.
    EXPECT_EQ(StoredSettings::Get().GetInt("Weapon3Grade1Type1", 0), 1);
    // A second call has nothing to build on.
    manager.UpgradeWeapon(3);
    EXPECT_EQ(manager.GetWeaponGrade(3), 1);
    // Once created, weapon 3 offers its grade 2 parts. Floor 2 names types 1 to 3, and the order
    // by weapon and then type puts type 3 of the last weapon at the end.
    EXPECT_EQ(Keys(manager.GetLevelClearRatingList(2)).back(), (PartKey{3, 2, 3}));
}

TEST_F(WeaponManagerTest, PartPictureByWeaponAndType) {
    const WeaponManager& manager = CreateManager();
    // The picture's position is (id - 1) * 4 + type - 1, so weapon 3 type 4 is 2 * 4 + 3 = 11.
    const std::tuple<int, int, int> cases[] = {{1, 1, 0}, {1, 4, 3}, {2, 1, 4}, {3, 4, 11}};
    for (const auto& [id, type, index] : cases)
        EXPECT_EQ(manager.GetWeaponPartsSprite(id, type), m_Sprites[index]) << id << "/" << type;
    // Outside the list: nothing, and an error instead of a crash.
    for (const auto& [id, type] : {std::pair{4, 1}, std::pair{0, 4}, std::pair{1, 5}, std::pair{2, 0}})
        EXPECT_EQ(manager.GetWeaponPartsSprite(id, type), nullptr) << id << "/" << type;
    // The type needs a check of its own: type 5 of weapon 1 works out as position 4, which is
    // inside the list but belongs to weapon 2.
    EXPECT_TRUE(Logged(LogLevel::Error, "No picture for part type 5 of weapon 1"));
}

}  // namespace

// The shipped content against the balance it is held to, from the master
// files alone: what a first pass and a replaying player draw, and every
// weapon's sustained damage, measured on its object at 60 and 72 Hz. A
// content edit that breaks a rule fails with the floor, weapon, grade or
// frame rate it broke.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "balance_targets.h"
#include "drop_model.h"
#include "game/scenes/weapon_catalogue.h"
#include "game/weapons/weapon_manager.h"
#include "game/weapons/weapon_util.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/data/stored_settings.h"
#include "platform/data/text_resources.h"
#include "shipped_content.h"
#include "weapon_rates.h"

namespace {

using namespace BalanceTargets;

class ShippedContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_PreviousRoot = platform::TextResources::Root();
        platform::TextResources::SetRoot(ES_SOURCE_ASSETS_DIR);
        platform::Log::SetEchoToStderr(false);  // a loaded parts file goes to the log whole
        s_Content = ShippedContent::Load();
    }
    static void TearDownTestSuite() {
        platform::Log::SetEchoToStderr(true);
        platform::TextResources::SetRoot(s_PreviousRoot);
    }

    static std::string Name(int weaponID) {
        return WeaponCatalogue::WeaponDataList()[static_cast<std::size_t>(weaponID - 1)].Name;
    }
    static int IdOf(const std::string& name) {
        for (int id = 1; id <= s_Content.weaponCount; ++id)
            if (Name(id) == name) return id;
        return 0;
    }

    static inline std::filesystem::path s_PreviousRoot;
    static inline ShippedContent s_Content;
};

// ---- drops -----------------------------------------------------------------

using DropRulesTest = ShippedContentTest;

struct Part {
    int weapon, grade, type;
    friend bool operator==(const Part&, const Part&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Part& p) {
        return os << "(" << p.weapon << "," << p.grade << "," << p.type << ")";
    }
};

std::vector<Part> Parts(const std::vector<const WeaponParts*>& list) {
    std::vector<Part> out;
    for (const WeaponParts* p : list)
        out.push_back({p->weapon_id, p->grade, p->type});
    return out;
}

// The model's candidates are the game's: the same parts in the same order,
// for a fresh save and for one far into the game.
TEST_F(DropRulesTest, TheModelOffersWhatTheGameOffers) {
    struct Case {
        const char* name;
        std::vector<int> grades;
        std::vector<Part> held;  // parts of each weapon's next grade
    };
    const std::vector<Case> cases = {
        {"fresh", {1, 1, 0, 0, 0, 0}, {}},
        {"far in", {3, 5, 1, 0, 4, 2}, {{1, 4, 2}, {3, 2, 1}, {3, 2, 4}, {4, 1, 3}, {5, 5, 1}, {6, 3, 2}}},
    };
    const DropModel model(s_Content.parts, s_Content.weaponCount, WeaponUtil::DefaultWeaponMaxID);
    auto& store = platform::StoredSettings::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.ResetInMemory();
        DropModel::Save save = model.FreshSave();
        for (std::size_t i = 0; i < c.grades.size(); ++i) {
            store.SetInt(fmt::format("Weapon{}Grade", i + 1), c.grades[i]);
            save.grade[i] = c.grades[i];
        }
        for (const Part& p : c.held) {
            store.SetInt(fmt::format("Weapon{}Grade{}Type{}", p.weapon, p.grade, p.type), 1);
            save.held[static_cast<std::size_t>(p.weapon - 1)][static_cast<std::size_t>(p.type - 1)] = true;
        }
        platform::Scene scene("main");
        WeaponManager* manager = nullptr;
        {
            platform::Scene::BuildScope build(scene);
            manager = &WeaponCatalogue::AddWeaponManager(scene.CreateObject("WeaponManager"));
        }
        for (int floor = 1; floor <= DropModel::c_Floors; ++floor)
            EXPECT_EQ(Parts(model.Candidates(save, floor)), Parts(manager->GetLevelClearRatingList(floor)))
                << "floor " << floor;
    }
    store.ResetInMemory();
}

// A fresh save's candidates stay candidates all through a first pass: a part
// is missing until its own floor is cleared, and its weapon cannot move past
// the grade without it. Later grades only add candidates. And a panel stays
// empty only when no candidate drops, so the fresh save's candidates alone
// bound the chance of an empty panel from above.
TEST_F(DropRulesTest, EveryFloorOfAFirstPassShowsAPartMoreOftenThanNot) {
    const DropModel model(s_Content.parts, s_Content.weaponCount, WeaponUtil::DefaultWeaponMaxID);
    const DropModel::Save fresh = model.FreshSave();
    for (int floor = 1; floor <= DropModel::c_Floors; ++floor) {
        SCOPED_TRACE(fmt::format("floor {}", floor));
        const auto candidates = model.Candidates(fresh, floor);
        EXPECT_FALSE(candidates.empty()) << "no part to drop on a first pass";
        double nothing = 1.0;
        for (const WeaponParts* p : candidates)
            nothing *= 1.0 - p->drop_rate / 100.0;
        EXPECT_LT(nothing, 1.0 - c_LeastPartShown) << "the panel is empty too often";
    }
}

TEST_F(DropRulesTest, TheReplayingPlayerBringsEveryWeaponToTheTopGradeInTime) {
    const DropModel model(s_Content.parts, s_Content.weaponCount, WeaponUtil::DefaultWeaponMaxID);
    const DropModel::Campaigns replay = model.Replay(1000, 1);
    EXPECT_EQ(replay.unfinished, 0);
    EXPECT_LE(replay.topGradeAll.median, c_MostMedianClears);
    EXPECT_LE(replay.topGradeAll.p90, c_MostP90Clears);
    EXPECT_LE(replay.createAll.median, replay.topGradeAll.median);
}

// ---- weapons ---------------------------------------------------------------

class WeaponRulesTest : public ShippedContentTest {
protected:
    static void SetUpTestSuite() {
        ShippedContentTest::SetUpTestSuite();
        s_Rates =
            WeaponRates::MeasureAll(s_Content.grades, {std::begin(c_FrameRates), std::end(c_FrameRates)});
    }

    static const WeaponRate& Rate(int weaponID, int grade, int hz) {
        for (const WeaponRate& r : s_Rates)
            if (r.weaponID == weaponID && r.grade == grade && r.hz == hz) return r;
        throw std::runtime_error(fmt::format("no rate of weapon {} grade {} at {} Hz", weaponID, grade, hz));
    }
    static double Median(int grade, int hz) {
        std::vector<double> values;
        for (int id = 1; id <= s_Content.weaponCount; ++id)
            values.push_back(Rate(id, grade, hz).bodyDps);
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
    static std::string Where(int weaponID, int grade, int hz) {
        return fmt::format("{} grade {} at {} Hz", Name(weaponID), grade, hz);
    }

    static inline std::vector<WeaponRate> s_Rates;
};

// The measurement is the weapon's own rhythm: the interval rounds up to the
// first frame past it, a magazine weapon pauses for its reload clip at the
// reload speed, a close-combat one never pauses.
TEST_F(WeaponRulesTest, TheMeasuredRateIsTheWeaponsOwnRhythm) {
    WeaponGradeData rifle;  // the assault rifle's object: a 1.6 s reload clip
    rifle.weapon_id = IdOf("Assault Rifle");
    rifle.grade = 1;
    rifle.magazine_count = 10;
    rifle.fire_speed = 1;
    rifle.reload_speed = 2;
    rifle.shoot_interval = 0.11f;
    rifle.damage_power = 30;
    WeaponGradeData saw = rifle;
    saw.weapon_id = IdOf("Chainsaw");
    saw.magazine_count = -1;
    saw.range = 2;
    struct Case {
        const WeaponGradeData& line;
        int hz;
        int frames;  // 0.11 s is 6.6 frames at 60 Hz and 7.92 at 72 Hz
    };
    for (const Case& c : {Case{rifle, 60, 7}, Case{rifle, 72, 8}, Case{saw, 60, 7}, Case{saw, 72, 8}}) {
        SCOPED_TRACE(fmt::format("weapon {} at {} Hz", c.line.weapon_id, c.hz));
        const WeaponRate rate = WeaponRates::Measure(c.line, c.hz);
        EXPECT_EQ(rate.intervalFrames, c.frames);
        const double shot = static_cast<double>(c.frames) / c.hz;
        if (c.line.range > 0) {
            EXPECT_EQ(rate.reloadSeconds, 0.0);
            EXPECT_NEAR(rate.shotsPerSecond, 1.0 / shot, 1e-6);
        } else {
            // The clip plays 0.8 s; the next shot waits for the frame after it.
            // The empty magazine starts its reload when the next shot would
            // have come.
            EXPECT_NEAR(rate.reloadSeconds, 0.8, 2.0 / c.hz);
            EXPECT_NEAR(rate.shotsPerSecond, 10.0 / (10 * shot + rate.reloadSeconds), 1e-6);
        }
        EXPECT_DOUBLE_EQ(rate.bodyDps, rate.shotsPerSecond * 30);
    }
}

TEST_F(WeaponRulesTest, SustainedDamageStaysNearTheMedianAtEveryGrade) {
    for (const int hz : c_FrameRates)
        for (int grade = 1; grade <= WeaponUtil::MaxGrade; ++grade) {
            const double median = Median(grade, hz);
            for (int id = 1; id <= s_Content.weaponCount; ++id) {
                SCOPED_TRACE(Where(id, grade, hz));
                const double share = Rate(id, grade, hz).bodyDps / median;
                EXPECT_GE(share, c_LowestShareOfMedian);
                EXPECT_LE(share, c_HighestShareOfMedian);
            }
        }
}

// An upgrade always shows in the fight, and the window's interval bar moves
// only when the shots really come faster.
TEST_F(WeaponRulesTest, EveryGradeStepRaisesSustainedDamage) {
    for (const int hz : c_FrameRates)
        for (int id = 1; id <= s_Content.weaponCount; ++id)
            for (int grade = 2; grade <= WeaponUtil::MaxGrade; ++grade) {
                SCOPED_TRACE(Where(id, grade, hz));
                const WeaponRate& now = Rate(id, grade, hz);
                const WeaponRate& before = Rate(id, grade - 1, hz);
                EXPECT_GT(now.bodyDps, before.bodyDps);
                if (s_Content.Grade(id, grade).shoot_interval <
                    s_Content.Grade(id, grade - 1).shoot_interval) {
                    EXPECT_LT(now.intervalFrames, before.intervalFrames)
                        << "a shorter interval, the same rhythm";
                }
            }
}

// The shotgun hits hardest but only up close, and loads from a magazine as a
// gun does; the chainsaw reaches no further than an enemy that touches the
// player; the magnum is slow and heavy.
TEST_F(WeaponRulesTest, EachWeaponKeepsItsRole) {
    const int shotgun = IdOf("Shotgun"), chainsaw = IdOf("Chainsaw"), magnum = IdOf("Magnum");
    ASSERT_TRUE(shotgun && chainsaw && magnum) << "a weapon of the roles is missing from the catalogue";
    ASSERT_TRUE(WeaponCatalogue::IsShotgun(shotgun));
    for (int grade = 1; grade <= WeaponUtil::MaxGrade; ++grade) {
        const WeaponGradeData& sg = s_Content.Grade(shotgun, grade);
        const WeaponGradeData& cs = s_Content.Grade(chainsaw, grade);
        const WeaponGradeData& mg = s_Content.Grade(magnum, grade);
        SCOPED_TRACE(fmt::format("grade {}", grade));
        // Measured from the weapon in the hand to the enemy's feet: an enemy
        // touching the player stands about 1.7 m from the weapon; enemies
        // appear 6 m or more from the elevator's middle.
        EXPECT_EQ(sg.range, 0.0f);
        EXPECT_GT(sg.magazine_count, 1);
        EXPECT_GE(sg.reach, 4.0f);
        EXPECT_LE(sg.reach, 6.0f);
        EXPECT_GT(cs.range, 0.0f);
        EXPECT_LE(cs.range, 2.2f);
        for (int id = 1; id <= s_Content.weaponCount; ++id) {
            SCOPED_TRACE(Name(id));
            const WeaponGradeData& line = s_Content.Grade(id, grade);
            if (id != magnum) {
                EXPECT_GT(mg.shoot_interval, line.shoot_interval);
                EXPECT_GT(mg.damage_power, line.damage_power);
            }
            if (id == shotgun) continue;
            for (const int hz : c_FrameRates)
                EXPECT_GT(Rate(shotgun, grade, hz).bodyDps, Rate(id, grade, hz).bodyDps) << hz << " Hz";
        }
    }
}

}  // namespace

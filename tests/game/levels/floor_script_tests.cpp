// Every shipped floor script: valid, using only existing pools and doors,
// spawning outside the doors, opening its doors first and closing them last,
// and playable to a clear in a battle scene with the real enemy pools.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/floors/enemy_controller.h"
#include "game/floors/level_data.h"
#include "game/scenes/enemy_prefabs.h"
#include "levels_fixture.h"
#include "platform/data/data_error.h"
#include "platform/data/text_resources.h"

namespace {

using Type = LevelAction::ActionType;

class FloorScriptTest : public LevelsTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        LevelsTest::SetUp();
        // The base SetUp has just pointed the resource root at its empty scratch folder, so this
        // must come after it for Load to read the shipped scripts. The base TearDown puts back the
        // root saved before either change.
        platform::TextResources::SetRoot(ES_SOURCE_ASSETS_DIR);
    }
};

// Doors face their own axis: Front +z, Back -z, Right +x, Left -x. A spawn
// point belongs to the door whose side of the elevator it lies on.
int DoorFacing(const LevelAction& a) {
    // The larger coordinate picks the axis, and a tie goes to front or back. A spawn at x = -7, z
    // = 3 has the larger x and a negative sign, giving 3, the left door. The results are the same
    // numbers that door actions carry in index.
    if (std::abs(a.pos_z) >= std::abs(a.pos_x)) return a.pos_z > 0 ? 0 : 1;
    return a.pos_x > 0 ? 2 : 3;
}

}  // namespace

TEST_P(FloorScriptTest, IsValidAndPlaysToAClear) {
    const int floor = GetParam();
    const std::string path = LevelManager::LevelPath(floor);
    const auto text = platform::TextResources::Load(path);
    ASSERT_TRUE(text) << path << " is missing under " << ES_SOURCE_ASSETS_DIR;
    LevelData data;
    try {
        data = LevelData::Parse(path, *text);
    } catch (const platform::DataError& e) {
        FAIL() << e.what();
    }

    std::set<int> opened, closed, spawnDoors;
    std::set<int> kinds;
    std::size_t spawns = 0;
    // The huge start value lets a script without closings, such as one with no actions, pass the
    // time comparison after the loop.
    float lastNonClose = 0.0f, firstClose = 1e30f;
    bool opening = true;  // still in the leading run of door openings
    for (std::size_t i = 0; i < data.actions.size(); ++i) {
        const LevelAction& a = data.actions[i];
        SCOPED_TRACE(fmt::format("{} actions[{}]", path, i));
        // The runner uses up an action of another type without effect or error, so a mistyped type
        // would go unnoticed in play and has to be caught here.
        ASSERT_TRUE(a.Type() == Type::OpenDoor || a.Type() == Type::CloseDoor ||
                    a.Type() == Type::ApperEnemy);
        if (a.Type() != Type::OpenDoor) opening = false;
        if (a.Type() == Type::ApperEnemy) {
            ASSERT_GE(a.index, 0);
            ASSERT_LT(a.index, EnemyPrefabs::c_KindCount);
            kinds.insert(a.index);
            const float distance = std::hypot(a.pos_x, a.pos_z);
            EXPECT_GE(distance, 5.0f);
            EXPECT_LE(distance, 12.0f);
            EXPECT_EQ(a.pos_y, 0.0f) << "enemies stand on the floor";
            spawnDoors.insert(DoorFacing(a));
            ++spawns;
        } else {
            ASSERT_GE(a.index, 0);
            ASSERT_LE(a.index, 3);
        }
        if (a.Type() == Type::OpenDoor) {
            // Openings are all due at time 0 but run one per examination. Their place at the head
            // of the list is what puts them before a spawn that is also due.
            EXPECT_TRUE(opening) << "doors open at the start";
            EXPECT_EQ(a.action_time, 0.0f);
            opened.insert(a.index);
        }
        if (a.Type() == Type::CloseDoor) {
            closed.insert(a.index);
            firstClose = std::min(firstClose, a.action_time);
        } else {
            // List order and time are both checked, because the runner takes the first due action
            // in the list. A closing listed early wins among due actions, and one timed early is
            // taken while later actions still wait.
            EXPECT_TRUE(closed.empty()) << "doors close at the end";
            lastNonClose = std::max(lastNonClose, a.action_time);
        }
    }
    EXPECT_EQ(opened, closed);
    EXPECT_LE(lastNonClose, firstClose);
    for (int door : spawnDoors)
        EXPECT_TRUE(opened.count(door)) << "spawns behind a closed door " << door;
    if (floor == ElevatorController::c_LobyLevel) {
        EXPECT_EQ(spawns, 0u);
        return;  // loaded, never run
    }
    EXPECT_GT(spawns, 0u);
    if (floor == 1) {
        EXPECT_EQ(kinds, std::set<int>{0}) << "floor 1 brings walkers only";
    }
    if (floor == 10) {
        EXPECT_EQ(kinds.size(), static_cast<std::size_t>(EnemyPrefabs::c_KindCount));
        EXPECT_EQ(opened.size(), 4u);
    }

    // Play it: every enemy is shot down half a second after it appears.
    Load(floor);
    ASSERT_TRUE(level->IsPlayable());
    std::vector<std::pair<EnemyController*, std::uint64_t>> seen;
    // 600 simulated seconds turned into frames, so a script that never clears ends in a failure
    // and not in an endless loop.
    const std::uint64_t limit = static_cast<std::uint64_t>(600 / c_Frame);
    while (!level->IsGameClear() && Frame() < limit) {
        Step();
        for (EnemyController* enemy : AliveEnemies()) {
            // seen pairs an enemy with the frame it was first met. The entry goes when the enemy
            // is shot, because the pool may hand out the same instance again and that new life
            // needs its own half second. The dying enemy is not timed again meanwhile, as
            // AliveEnemies leaves it out.
            auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == enemy; });
            if (it == seen.end()) {
                seen.emplace_back(enemy, Frame());
            } else if (Frame() >= it->second + 30) {
                enemy->Damage(0.0f, 10000.0f);
                seen.erase(it);
            }
        }
    }
    EXPECT_TRUE(level->IsGameClear()) << path << " did not clear in " << Frame() * c_Frame << " s";
    // The list has one entry per spawn, reused instances included, so equality shows that no spawn
    // was skipped.
    EXPECT_EQ(level->MadeEnemies().size(), spawns);
    for (int door = 0; door < 4; ++door)
        EXPECT_FALSE(elevator->IsDoorOpen(static_cast<ElevatorController::DoorType>(door))) << door;
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
}

INSTANTIATE_TEST_SUITE_P(Shipped, FloorScriptTest, ::testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 99),
                         [](const auto& info) { return "Floor" + std::to_string(info.param); });

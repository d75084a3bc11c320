// The floor-script runner: the level clock and its examinations, the clear
// test, the stored progress, the script paths and bad scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "game/floors/enemy_controller.h"
#include "game/save/save_data.h"
#include "levels_fixture.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/data/stored_settings.h"
#include "platform/gaze/instance_pool.h"

namespace {

// Enemies stand 8 m out in front, well away from the player.
std::string Enemy(int kind, int ms) {
    // The script gives action_time in milliseconds while the level clock counts seconds: 6000
    // falls due at 6 s, which is frame 60 on an empty field.
    return "{\"type\": 3, \"index\": " + std::to_string(kind) +
           R"(, "pos_x": 0, "pos_y": 0, "pos_z": 8, "action_time": )" + std::to_string(ms) + "}";
}
std::string Action(int type, int index, int ms) {
    return "{\"type\": " + std::to_string(type) + ", \"index\": " + std::to_string(index) +
           ", \"action_time\": " + std::to_string(ms) + "}";
}
// The comma goes before every part but the first, so the result fits between the brackets that
// WriteActions adds.
std::string Join(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : ",") + p;
    return out;
}

// Each expected entry pairs a frame counted from the end of Load with the text the fixture's
// handlers record, so a case fixes both the order and the exact frame.
struct ClockCase {
    const char* name;
    std::string actions;
    std::vector<Executed> expected;
};
// GoogleTest finds this overload through the namespace of its argument, so it has to stay in the
// same namespace as ClockCase. A failing case is then shown by its name.
void PrintTo(const ClockCase& c, std::ostream* os) {
    *os << c.name;
}

class ScriptClockTest : public LevelsTest, public ::testing::WithParamInterface<ClockCase> {};

}  // namespace

// With the field empty the clock runs six-fold, so level time is Frame() / 10
// seconds until the first spawn; with an enemy on the field it runs at real
// time, 1/60 s per frame.
TEST_P(ScriptClockTest, ExecutesOneDueActionPerThirtiethFrameInListOrder) {
    // 180 frames hold six examinations, at 30, 60 and so on. The longest case needs five, so the
    // pending list must be empty at the end.
    WriteActions(1, GetParam().actions);
    Load(1);
    StepFrames(180);
    EXPECT_EQ(executed, GetParam().expected);
    EXPECT_TRUE(level->PendingActions().empty());
}

// With an empty field, frame 30 is 3 s and frame 60 is 6 s. In the second case the door due at 1 s
// therefore runs at frame 30, and the enemy due at 5 s at frame 60. In the real-time case the
// enemy appears at 3 s, the remaining 2 s to the door take 120 frames, and the door opens at 150.
// Actions of types 7 and 0 still cost an examination each, which moves the doors to 60 and 120.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptClockTest,
    ::testing::Values(ClockCase{"ThreeDueAtOnceRun30FramesApart",
                                Join({Action(1, 0, 0), Action(1, 1, 0), Action(1, 2, 0)}),
                                {{30, "door 0 open"}, {60, "door 1 open"}, {90, "door 2 open"}}},
                      ClockCase{"DueActionFoundBehindOneNotYetDue",
                                Join({Enemy(0, 5000), Action(1, 3, 1000)}),
                                {{30, "door 3 open"}, {60, "spawn 0"}}},
                      ClockCase{"ListOrderWinsOverTimeOrder",
                                Join({Enemy(1, 2000), Action(2, 0, 0)}),
                                {{30, "spawn 1"}, {60, "door 0 close"}}},
                      ClockCase{
                          "FirstEnemyAtSixSecondsComesAfterOneSecond", Enemy(0, 6000), {{60, "spawn 0"}}},
                      ClockCase{"RealTimeWhileAnEnemyIsActive",
                                Join({Enemy(0, 0), Action(1, 0, 5000)}),
                                {{30, "spawn 0"}, {150, "door 0 open"}}},
                      ClockCase{"OtherTypesAreUsedUpWithoutEffect",
                                Join({Action(7, 0, 0), Action(1, 0, 0), Action(0, 1, 0), Action(1, 1, 0)}),
                                {{60, "door 0 open"}, {120, "door 1 open"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelsTest, ClockSpeedsUpAgainWhenTheLastEnemyIsBackInItsPool) {
    // The door due at 600 s keeps an action pending throughout, so the script is not finished
    // while the clock is measured.
    WriteActions(1, Join({Enemy(0, 0), Enemy(0, 0), Action(1, 0, 600000)}));
    Load(1);
    const float frame = static_cast<float>(c_Frame);
    // Runs one frame and returns the level time it added, which is the clock's current rate.
    const auto advance = [&] {
        const float before = level->LevelTime();
        Step();
        return level->LevelTime() - before;
    };
    StepFrames(60);  // both spawned
    ASSERT_EQ(level->MadeEnemies().size(), 2u);
    EXPECT_NEAR(advance(), frame, 1e-5f);
    // Handing the instance straight back skips damage and the death routine, so the rate can only
    // react to the enemy leaving the field.
    pools[0]->GiveBack(*level->MadeEnemies()[0]);
    EXPECT_NEAR(advance(), frame, 1e-5f) << "one enemy is still active";
    pools[0]->GiveBack(*level->MadeEnemies()[1]);
    EXPECT_NEAR(advance(), 6 * frame, 1e-5f);
}

TEST_F(LevelsTest, SpawnPlacesAndStartsAPooledEnemyAndRecordsEveryInstance) {
    // The spawn gives no action_time and is still due at the first examination. Its position is
    // off the axes and above the floor, so a swapped or dropped coordinate would show.
    WriteActions(1, Join({R"({"type": 3, "index": 2, "pos_x": -7.5, "pos_y": 0.25, "pos_z": 1})",
                          Action(1, 0, 60000)}));
    Load(1);
    StepFrames(30);
    ASSERT_EQ(level->MadeEnemies().size(), 1u);
    platform::SceneObject& brute = *level->MadeEnemies()[0];
    EXPECT_TRUE(pools[2]->Owns(brute));
    const platform::Vector3 at = brute.GetTransform().Position();
    EXPECT_NEAR(at.x, -7.5f, 0.05f);  // root motion has had one frame
    EXPECT_NEAR(at.y, 0.25f, 1e-4f);
    auto* enemy = brute.GetComponent<EnemyController>();
    EXPECT_EQ(enemy->State(), EnemyController::ActionState::Walk);
    EXPECT_EQ(enemy->ObjectPool(), pools[2]);
    EXPECT_EQ(enemy->Life(), enemy->MaxLife());
}

// The clear test: nothing pending and no spawned enemy active. A dying enemy
// is still active until its death routine has given it back to its pool.
TEST_F(LevelsTest, ClearWaitsForTheLastEnemyToLeaveAndForTrailingDoorActions) {
    struct Case {
        const char* name;
        std::string actions;
    };
    // Both cases run in one scene, the second Load replacing the first script. The first ends with
    // the enemy's return to its pool, while the second still has a closing pending then.
    for (const Case& c : {Case{"last enemy dying", Enemy(0, 0)},
                          Case{"trailing door", Join({Enemy(0, 0), Action(2, 0, 30000)})}}) {
        SCOPED_TRACE(c.name);
        WriteActions(1, c.actions);
        Load(1);
        EXPECT_FALSE(level->IsGameClear()) << "actions pending";
        StepFrames(30);
        ASSERT_EQ(AliveEnemies().size(), 1u);
        // The object is kept before the damage, because AliveEnemies stops listing an enemy once
        // it is dying although its object is still active. back() is the newest spawn.
        platform::SceneObject& object = *level->MadeEnemies().back();
        AliveEnemies()[0]->Damage(0.0f, 1000.0f);
        int dyingFrames = 0;
        // The limit of 600 frames, 10 s, keeps a body that is never returned from hanging the
        // test; the assertion after the loop then reports it.
        while (object.ActiveInHierarchy() && dyingFrames < 600) {
            EXPECT_FALSE(level->IsGameClear());
            Step();
            ++dyingFrames;
        }
        EXPECT_GT(dyingFrames * c_Frame, 2.5) << "the body stays for its death time";
        ASSERT_FALSE(object.ActiveInHierarchy());
        if (level->PendingActions().empty()) {
            EXPECT_TRUE(level->IsGameClear());
            continue;
        }
        // The close is due at 30 s of level time; with the field empty the
        // clock runs six-fold from here.
        const std::uint64_t returned = Frame();
        // At six-fold speed even the full 30 s would pass in 300 frames, so 3000 is only a guard.
        // The field is already empty here, so the pending closing alone holds back the clear.
        while (!level->PendingActions().empty() && Frame() < returned + 3000) {
            EXPECT_FALSE(level->IsGameClear());
            Step();
        }
        EXPECT_EQ(executed.back().what, "door 0 close");
        EXPECT_TRUE(level->IsGameClear());
    }
}

// Progress is stored and flushed only when the highest unlocked floor is
// cleared and a higher floor exists.
TEST_F(LevelsTest, ProgressUpdate) {
    // Counts flushes only, so a value that is written but not flushed fails the cases that expect
    // one.
    struct Flushes : platform::SettingsObserver {
        int count = 0;
        void OnSettingWritten(std::string_view, int) override {}
        void OnSettingsFlushed() override { ++count; }
    };
    struct Case {
        std::optional<int> stored;
        int cleared;
        int progressAfter;
        bool flushed;
    };
    // Clearing floor 3 with progress 3 unlocks 4, but with progress 5 it changes nothing. Floor 10
    // is the highest, so progress stays at 10. With nothing stored, progress reads as 1: clearing
    // floor 1 stores 2, and clearing floor 2, which is still locked, stores nothing.
    for (const Case c :
         {Case{3, 3, 4, true}, Case{5, 3, 5, false}, Case{10, 10, 10, false}, Case{9, 9, 10, true},
          Case{std::nullopt, 1, 2, true}, Case{std::nullopt, 2, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored.value_or(-1) << ", cleared " << c.cleared);
        platform::StoredSettings& settings = platform::StoredSettings::Get();
        settings.ResetInMemory();
        if (c.stored) settings.SetInt(SaveData::ProgressLevelKey, *c.stored);
        EXPECT_EQ(level->GetProgressLevel(), c.stored.value_or(1));
        Flushes flushes;
        // Added after the case's own SetInt, so that only the update is observed, and removed
        // before flushes goes out of scope at the end of the pass, because the settings hold its
        // address.
        settings.AddObserver(&flushes);
        level->UpdateProgressLevel(c.cleared);
        settings.RemoveObserver(&flushes);
        EXPECT_EQ(level->GetProgressLevel(), c.progressAfter);
        EXPECT_EQ(flushes.count, c.flushed ? 1 : 0);
    }
}

TEST_F(LevelsTest, ScriptPathsAreTwoDigitResourcesAndTheTextIsLogged) {
    struct Case {
        int level;
        const char* path;
    };
    for (const Case c : {Case{7, "Level/level_07"}, Case{10, "Level/level_10"}, Case{99, "Level/level_99"},
                         Case{1, "Level/level_01"}}) {
        EXPECT_EQ(LevelManager::LevelPath(c.level), c.path);
        // The path inside the text makes each script unique, so finding it once in the log shows
        // that this file was read and logged whole. The empty action list is still playable,
        // unlike a missing one.
        const std::string text = std::string(R"({"actions": [], "floor": ")") + c.path + "\"}";
        WriteScript(c.level, text);
        log.infos.clear();
        Load(c.level);
        EXPECT_EQ(level->LoadedPath(), c.path);
        EXPECT_TRUE(level->IsPlayable());
        EXPECT_EQ(std::count(log.infos.begin(), log.infos.end(), text), 1) << c.path;
    }
}

// A missing or broken script leaves an unplayable floor: reported with the
// resource and the position, never cleared, and no progress stored.
TEST_F(LevelsTest, BadScriptsAreReportedAndLeaveTheFloorUnplayable) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "Level/level_03: no such floor script"},
        {"invalid JSON", std::string("{\"actions\": [\n  {\"type\": 1,}\n]}"),
         "Level/level_03: line 2, column"},
        {"no actions", std::string(R"({"action": []})"), "Level/level_03: actions: missing"},
        {"not an object", std::string("[]"), "Level/level_03: the document: expected an object"},
        {"wrong value type", std::string(R"({"actions": [{"type": 1}, {"index": "front"}]})"),
         "Level/level_03: actions[1].index: expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good load before shows that a bad one replaces it.
        WriteActions(3, Action(1, 0, 0));
        Load(3);
        ASSERT_TRUE(level->IsPlayable());
        // Removing the good script makes the missing case real; the other cases then write their
        // own text in its place.
        std::filesystem::remove(scratch / "Level/level_03.json");
        if (c.text) WriteScript(3, *c.text);
        log.errors.clear();
        Load(3);
        ASSERT_EQ(log.errors.size(), 1u);
        // rfind with start position 0 can match only at the beginning, which makes this a test for
        // a prefix.
        EXPECT_EQ(log.errors[0].rfind(c.error, 0), 0u) << log.errors[0];
        EXPECT_FALSE(level->IsPlayable());
        EXPECT_TRUE(level->PendingActions().empty());
        // Two examinations pass with nothing pending and no enemy on the field, which would count
        // as a clear on a playable floor.
        StepFrames(60);
        EXPECT_FALSE(level->IsGameClear());
        platform::StoredSettings::Get().ResetInMemory();
        level->UpdateProgressLevel(1);
        // Clearing floor 1 with nothing stored would normally store 2. The stored values are
        // searched directly, because GetProgressLevel returns 1 for a missing key and would hide
        // whether something was written.
        EXPECT_EQ(platform::StoredSettings::Get().Values().count(std::string(SaveData::ProgressLevelKey)),
                  0u);
    }
}

TEST_F(LevelsTest, ActionsNamingNoPoolOrDoorAreSkippedWithAnError) {
    // The four bad actions each use up an examination, at frames 30, 60, 90 and 120, so the valid
    // door opens at 150. Negative indices are tried as well as ones past the end.
    WriteActions(4, Join({Enemy(3, 0), Action(1, 4, 0), Enemy(-1, 0), Action(2, -2, 0), Action(1, 1, 0)}));
    Load(4);
    StepFrames(150);
    EXPECT_EQ(executed, (std::vector<Executed>{{150, "door 1 open"}}));
    ASSERT_EQ(log.errors.size(), 4u);
    EXPECT_EQ(log.errors[0].rfind("Level/level_04: actions[0].index: no enemy pool 3", 0), 0u)
        << log.errors[0];
    // The number in the message is the place in the script, not in the pending list, which has
    // already shrunk by one here.
    EXPECT_EQ(log.errors[1].rfind("Level/level_04: actions[1].index: no door 4", 0), 0u) << log.errors[1];
    EXPECT_EQ(log.errors[2].rfind("Level/level_04: actions[2].index: no enemy pool -1", 0), 0u);
    EXPECT_EQ(log.errors[3].rfind("Level/level_04: actions[3].index: no door -2", 0), 0u);
    EXPECT_TRUE(level->MadeEnemies().empty());
    // A skipped action is not a broken script: the floor stays playable and clears once the list
    // is used up, even though no enemy was made.
    EXPECT_TRUE(level->IsPlayable());
    EXPECT_TRUE(level->IsGameClear());
}

// The battle branch on floors whose scripts the tests write: swipes, the mix
// following the remaining hit points, the touchpad held into the battle, the
// outcome when death and clear meet, the parts draw and what is closed before
// the outcome.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "flow_fixture.h"
#include "game/floors/body_collider_controller.h"
#include "game/floors/level_manager.h"
#include "game/player/player_controller.h"
#include "game/save/save_data.h"
#include "game/scenes/weapon_catalogue.h"
#include "game/ui/resulut_ui_controller.h"
#include "game/weapons/weapon_controller.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

using Swipe = platform::InputQueue::Swipe;

namespace {

// A far-off door action: the floor is never used up and no enemy comes.
constexpr std::string_view c_HoldingFloor =
    R"({"type": 2, "index": 0, "pos_x": 0, "pos_y": 0, "pos_z": 0, "action_time": 1e12, "done": false})";
// One walker far out in front, spawned at once.
constexpr std::string_view c_OneEnemyFloor =
    R"({"type": 3, "index": 0, "pos_x": 0, "pos_y": 0, "pos_z": 30, "action_time": 0, "done": false})";

// The front door open and one walker far out in front, on a floor that never ends.
constexpr std::string_view c_OpenDoorOneEnemyFloor =
    R"({"type": 1, "index": 0, "pos_x": 0, "pos_y": 0, "pos_z": 0, "action_time": 0, "done": false},)"
    R"({"type": 3, "index": 0, "pos_x": 0, "pos_y": 0, "pos_z": 30, "action_time": 0, "done": false},)"
    R"({"type": 2, "index": 0, "pos_x": 0, "pos_y": 0, "pos_z": 0, "action_time": 1e12, "done": false})";

// Holds an object where the test puts it, whatever moves it in between.
class Pin : public platform::Component {
public:
    platform::Transform* target = nullptr;
    platform::Vector3 at{0, 0, 0};

protected:
    void OnUpdate() override {
        if (target) target->SetPosition(at);
    }
};

// Holds the player's hit points at a value as the battle loop reads them: it
// updates after the player's own healing step.
class HpPin : public platform::Component {
public:
    PlayerController* player = nullptr;
    bool on = false;
    float hp = 0.0f;

protected:
    void OnUpdate() override {
        if (on) player->Damage(player->PlayerHp() - hp);
    }
};

}  // namespace

class FlowBattleTest : public FlowTest {
protected:
    // Starts a run handed on to `floor` and steps into its battle loop.
    void EnterBattle(int floor, std::string_view actions) {
        WriteFloor(floor, actions);
        Store(SaveData::NextLoadLevelKey, floor);
        Start();
        ASSERT_TRUE(RunUntil([&] { return Driver().ActiveWeaponController() != nullptr; }, 30.0));
    }
};

TEST_F(FlowBattleTest, SwipesReloadAndSwapOnlyWithADirection) {
    EnterBattle(1, c_HoldingFloor);
    MainGameManager& driver = Driver();
    WeaponController* first = driver.ActiveWeaponController();
    Step();
    Forget();

    PushSwipe(Swipe::None);
    Step(3);
    EXPECT_TRUE(Events("equip").empty());
    EXPECT_TRUE(Events("reload").empty());

    // Up and down both reload; a reload under way ignores another, so the
    // second swipe comes after the first has finished.
    PushSwipe(Swipe::Up);
    StepSeconds(3.0);
    PushSwipe(Swipe::Down);
    Step(3);
    EXPECT_EQ(Lines({"reload", "equip"}),
              (std::vector<std::string>{"reload weapon=1 remain=12", "reload weapon=1 remain=12"}));

    Forget();
    PushSwipe(Swipe::Left);
    Step();
    EXPECT_NE(driver.ActiveWeaponController(), first);
    PushSwipe(Swipe::Right);
    Step();
    EXPECT_EQ(Lines({"equip"}), (std::vector<std::string>{"equip main=2 sub=1", "equip main=1 sub=2"}));
    EXPECT_EQ(driver.ActiveWeaponController(), first);
    EXPECT_EQ(driver.MainWeaponID(), 1);
    // A swap is not stored.
    EXPECT_EQ(Stored(SaveData::MainWeaponIDKey), -1);
}

// The shotgun is a gun with a short reach: it fires from its magazine with a
// flash, misses what stands past its reach, and reloads shell by shell, one
// shell every half second however often the player asks.
TEST_F(FlowBattleTest, TheShotgunFlashesMissesPastItsReachAndReloadsShellByShell) {
    constexpr int c_Shotgun = 3;
    ASSERT_TRUE(WeaponCatalogue::IsShotgun(c_Shotgun));
    Store("Weapon3Grade", 1);
    Store(SaveData::MainWeaponIDKey, c_Shotgun);
    Store(SaveData::SubWeaponIDKey, 1);
    EnterBattle(1, c_OpenDoorOneEnemyFloor);
    WeaponController* shotgun = Driver().ActiveWeaponController();
    ASSERT_EQ(Driver().MainWeaponID(), c_Shotgun);
    const int magazine = shotgun->MagazineShootCount();
    ASSERT_GT(magazine, 2);
    ASSERT_LT(magazine, 100) << "the shotgun has no magazine";
    ASSERT_TRUE(std::isfinite(shotgun->Reach()));
    ASSERT_TRUE(std::isinf(shotgun->Range()));

    auto* level = ActiveScene().FindObjectOfType<LevelManager>();
    ASSERT_TRUE(RunUntil([&] { return level->MadeEnemies().size() == 1; }, 10.0));
    platform::SceneObject& enemy = *level->MadeEnemies().front();
    BodyColliderController* body = nullptr;
    std::vector<BodyColliderController*> parts;
    enemy.GetComponentsInChildren(parts);
    for (BodyColliderController* part : parts)
        if (part->CurrentBodyParts() == BodyColliderController::BodyParts::Body) body = part;
    ASSERT_NE(body, nullptr);
    auto& pin = ActiveScene().CreateObject("Pin").AddComponent<Pin>();
    pin.target = &enemy.GetTransform();
    Look(body->GetObject().Path());

    struct Case {
        const char* name;
        float pastReach;  // metres from the weapon beyond its reach
        bool hits;
    };
    for (const Case& c : {Case{"past its reach", 1.0f, false}, Case{"within its reach", -1.5f, true}}) {
        SCOPED_TRACE(c.name);
        // Straight out in front of the weapon, that far from it.
        const platform::Vector3 gun = shotgun->GetTransform().Position();
        const float distance = shotgun->Reach() + c.pastReach;
        pin.at = {gun.x, 0, gun.z + std::sqrt(distance * distance - gun.y * gun.y)};
        Step(10);
        Forget();
        input.PushDown();
        ASSERT_TRUE(RunUntil([&] { return !Events("shot").empty(); }, 2.0));
        input.PushUp();
        // The flash shows on the muzzle.
        bool flash = false;
        for (const platform::Transform* child : shotgun->MuzzlePosition()->GetTransform().Children())
            flash = flash || child->GetObject().ActiveInHierarchy();
        EXPECT_TRUE(flash);
        Step(2);
        EXPECT_EQ(Events("shot").size(), 1u);
        EXPECT_EQ(Events("hit").size(), c.hits ? 1u : 0u);
    }

    // Empty the magazine, then ask for a reload, and again while it loads.
    LookAtNothing();
    input.PushDown();
    ASSERT_TRUE(RunUntil([&] { return shotgun->RemainShootCount() == 0; }, 10.0));
    input.PushUp();
    Step();
    Forget();
    PushSwipe(Swipe::Up);
    StepSeconds(0.75);
    PushSwipe(Swipe::Up);
    StepSeconds(0.5 * magazine);
    const auto reloads = Events("reload");
    ASSERT_EQ(static_cast<int>(reloads.size()), magazine);
    for (int i = 0; i < magazine; ++i) {
        EXPECT_EQ(reloads[static_cast<std::size_t>(i)].Find("remain")->text, std::to_string(i + 1));
        if (i > 0) {
            EXPECT_NEAR(static_cast<double>(reloads[static_cast<std::size_t>(i)].frame -
                                            reloads[static_cast<std::size_t>(i) - 1].frame),
                        0.5 / c_Dt, 1.0)
                << "shell " << i + 1;
        }
    }
    EXPECT_EQ(shotgun->RemainShootCount(), magazine);
}

TEST_F(FlowBattleTest, MixFollowsTheRemainingRateAroundItsThreshold) {
    EnterBattle(1, c_HoldingFloor);
    auto& pin = ActiveScene().CreateObject("HpPin").AddComponent<HpPin>();
    pin.player = &Player();
    Step();
    EXPECT_EQ(Lines({"snapshot"}), (std::vector<std::string>{"snapshot state=Battle fade=7"}));

    Forget();
    pin.on = true;
    pin.hp = 80.0f;  // exactly the threshold: still the battle mix
    Step(10);
    EXPECT_TRUE(Events("snapshot").empty());

    pin.hp = 79.9f;
    Step(10);
    pin.hp = 80.0f;
    Step(10);
    pin.on = false;  // healing from here on keeps the rate above
    Step(10);
    EXPECT_EQ(Lines({"snapshot"}),
              (std::vector<std::string>{"snapshot state=Pinch fade=1", "snapshot state=Battle fade=1"}));
}

TEST_F(FlowBattleTest, TouchpadHeldFromTheFloorPressFiresFromTheFirstBattleFrame) {
    WriteFloor(1, c_HoldingFloor);
    Start();
    ASSERT_TRUE(RunUntilState(State::SelectLevel, 5.0));
    Look("**/FloorButton01");
    Step(2);
    input.PushDown();
    ASSERT_TRUE(RunUntil([&] { return !Events("equip").empty(); }, 30.0));
    EXPECT_TRUE(Driver().IsHandleDown());
    // The weapon refuses shots while it readies itself after being drawn;
    // the driver keeps firing it, so the first shot comes without another press.
    const std::uint64_t equipped = Events("equip").front().frame;
    ASSERT_TRUE(RunUntil([&] { return !Events("shot").empty(); }, 1.0));
    EXPECT_LE(Events("shot").front().frame - equipped, 60u);
    StepSeconds(1.0);
    EXPECT_GE(Events("shot").size(), 2u);
}

TEST_F(FlowBattleTest, GameOverIgnoresFloorChoicesAndStoresNothing) {
    EnterBattle(1, c_HoldingFloor);
    MainGameManager& driver = Driver();
    Player().Damage(1000.0f);
    Step();
    ASSERT_EQ(driver.State(), State::GameOver);
    Forget();
    driver.OnSelectLevel(2);
    EXPECT_EQ(driver.SelectLevel(), 1);
    EXPECT_EQ(driver.SelectNextLevel(), 0);
    ASSERT_TRUE(RunUntil([&] { return !Events("scene").empty(); }, 15.0));
    EXPECT_TRUE(Events("save").empty());
    EXPECT_TRUE(Events("flush").empty());
}

TEST_F(FlowBattleTest, DeathAndClearInOneFrameEndWithTheClear) {
    EnterBattle(1, c_OneEnemyFloor);
    auto* level = ActiveScene().FindObjectOfType<LevelManager>();
    ASSERT_TRUE(RunUntil([&] { return level->PendingActions().empty(); }, 10.0));
    ASSERT_EQ(level->MadeEnemies().size(), 1u);
    Step();
    ASSERT_EQ(Driver().State(), State::Playing);

    // Between two frames the last enemy leaves the field and the player dies;
    // the next pass of the battle loop sees both.
    Forget();
    level->MadeEnemies().front()->SetActive(false);
    Player().Damage(1000.0f);
    Step();
    EXPECT_EQ(Driver().State(), State::Result);
    EXPECT_TRUE(Player().IsDead());
    EXPECT_EQ(Lines({"state"}), (std::vector<std::string>{"state state=GameOver", "state state=Result"}));
    ASSERT_TRUE(RunUntil([&] { return !Events("drop").empty(); }, 5.0));
    EXPECT_EQ(Stored(SaveData::ProgressLevelKey), 2);

    // Once the outcome is set, floor choices change nothing.
    Driver().OnSelectLevel(3);
    EXPECT_EQ(Driver().SelectLevel(), 1);
    EXPECT_EQ(Driver().SelectNextLevel(), 0);
}

TEST_F(FlowBattleTest, ClearClosesTheFourDoorsAfterTheNormalMixBeforeTheOutcome) {
    EnterBattle(1, "");
    ASSERT_TRUE(RunUntil([&] { return !Events("drop").empty(); }, 5.0));
    EXPECT_EQ(
        Lines({"snapshot", "door", "sfx"}),
        (std::vector<std::string>{"snapshot state=Battle fade=7", "snapshot state=Normal fade=2",
                                  "door index=0 open=false", "door index=1 open=false",
                                  "door index=3 open=false", "door index=2 open=false", "sfx index=2"}));
}

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keys of the parts that floor 1 drops on a fresh store, in candidate order:
// the next grade of each weapon, 2 for the two weapons a player starts with.
const std::vector<std::string> c_FloorOneParts = {"Weapon1Grade2Type1", "Weapon2Grade2Type1",
                                                  "Weapon3Grade1Type1"};

}  // namespace

TEST_F(FlowBattleTest, PartsDrawStopsAtThreeAndDrawsNoFurther) {
    // Every floor-1 part drops for sure, and three more parts of weapon 3
    // move to floor 1; with one part held that leaves five candidates.
    const auto master = scratch / "Weapon" / "WeaponPartsMaster.json";
    std::string text =
        std::regex_replace(ReadFile(master), std::regex(R"("drop_level": 1, "drop_rate": \d+)"),
                           R"("drop_level": 1, "drop_rate": 100)");
    text = std::regex_replace(
        text,
        std::regex(R"("weapon_id": 3, "grade": 1, "type": ([234]), "drop_level": \d+, "drop_rate": \d+)"),
        R"("weapon_id": 3, "grade": 1, "type": $1, "drop_level": 1, "drop_rate": 100)");
    std::ofstream(master) << text;
    Store("Weapon2Grade2Type1", 1);

    EnterBattle(1, "");
    ASSERT_TRUE(RunUntil([&] { return !Events("drop").empty(); }, 5.0));
    EXPECT_EQ(Lines({"drop"}), (std::vector<std::string>{"drop parts=[[1,2,1],[3,1,1],[3,1,2]]"}));
    for (const char* key : {"Weapon1Grade2Type1", "Weapon3Grade1Type1", "Weapon3Grade1Type2"})
        EXPECT_EQ(Stored(key), 1) << key;
    for (const char* key : {"Weapon3Grade1Type3", "Weapon3Grade1Type4"})
        EXPECT_EQ(Stored(key), -1) << key;

    // One draw per candidate up to the third drop, none after it.
    platform::Random::Seed(21);
    EXPECT_EQ(Driver().LotDropWeaponParts().size(), 3u);
    const float next = platform::Random::Value();
    platform::Random::Seed(21);
    for (int i = 0; i < 3; ++i)
        platform::Random::Value();
    EXPECT_EQ(platform::Random::Value(), next);
}

TEST_F(FlowBattleTest, PartsDrawWithEveryPartHeldIsEmpty) {
    for (const std::string& key : c_FloorOneParts)
        Store(key, 1);
    EnterBattle(1, "");
    ASSERT_TRUE(RunUntil([&] { return !Events("drop").empty(); }, 5.0));
    EXPECT_EQ(Lines({"drop"}), (std::vector<std::string>{"drop parts=[]"}));
    for (const platform::TraceRecord& r : Events("save"))
        EXPECT_EQ(r.Find("key")->text.rfind("Weapon", 0), std::string::npos) << r.Find("key")->text;
    auto* panel = ActiveScene().FindObjectOfType<ResulutUIController>();
    ASSERT_TRUE(RunUntil([&] { return panel->NoDropText()->ActiveInHierarchy(); }, 5.0));
}

// The parts a clear draws reach the disk with one flush right after the draw,
// on every floor: the progress update's flush carries them when it unlocks a
// floor, an extra one does when nothing is unlocked.
struct ClearFlush {
    const char* name;
    int progress, floor, progressAfter;
};

class FlowClearFlushTest : public FlowBattleTest, public ::testing::WithParamInterface<ClearFlush> {};

TEST_P(FlowClearFlushTest, DrawnPartsAreFlushedOnceAfterTheDraw) {
    const ClearFlush& c = GetParam();
    // Every part of this floor drops when it is a candidate.
    const auto master = scratch / "Weapon" / "WeaponPartsMaster.json";
    const std::string text = std::regex_replace(
        ReadFile(master), std::regex(fmt::format(R"("drop_level": {}, "drop_rate": \d+)", c.floor)),
        fmt::format(R"("drop_level": {}, "drop_rate": 100)", c.floor));
    std::ofstream(master) << text;
    Store(SaveData::ProgressLevelKey, c.progress);
    EnterBattle(c.floor, "");
    Forget();
    ASSERT_TRUE(RunUntil([&] { return !Events("drop").empty(); }, 5.0));
    StepSeconds(2.0);

    const std::vector<std::string> lines = Lines({"drop", "save", "flush"});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "flush"), 1);
    EXPECT_EQ(lines.back(), "flush");
    EXPECT_EQ(Stored(SaveData::ProgressLevelKey), c.progressAfter);
    if (c.floor != 10) {
        EXPECT_NE(Lines({"drop"}).front(), "drop parts=[]") << "the floor should drop parts";
    }
}

INSTANTIATE_TEST_SUITE_P(Floors, FlowClearFlushTest,
                         ::testing::Values(ClearFlush{"ReplayedFloor", 5, 2, 5},
                                           ClearFlush{"HighestFloor", 2, 2, 3},
                                           ClearFlush{"TopFloor", 10, 10, 10}),
                         [](const ::testing::TestParamInfo<ClearFlush>& info) {
                             return std::string(info.param.name);
                         });

// Every change of the run's state is traced as it happens: a battle that ends
// in the frame it begins shows Playing as well as its outcome.
struct StateRun {
    const char* name;
    bool scriptLoads;  // false: the floor's script is broken, the battle is lost at once
    const char* outcome;
};

class FlowStateTraceTest : public FlowBattleTest, public ::testing::WithParamInterface<StateRun> {};

TEST_P(FlowStateTraceTest, TwoChangesInOneFrameAreBothTraced) {
    const StateRun& c = GetParam();
    if (c.scriptLoads) {
        WriteFloor(1, "");
    } else {
        WriteResource("Level/level_01", "{\"actions\": [");
    }
    Store(SaveData::NextLoadLevelKey, 1);
    Start();
    ASSERT_TRUE(RunUntil(
        [&] {
            return Driver().State() != State::None && Driver().State() != State::SelectLevel &&
                   Driver().State() != State::Playing;
        },
        30.0));
    Step(2);
    const std::vector<platform::TraceRecord> states = Events("state");
    std::vector<std::string> names;
    for (const platform::TraceRecord& r : states)
        names.push_back(r.Find("state")->text);
    EXPECT_EQ(names, (std::vector<std::string>{"SelectLevel", "Playing", c.outcome}));
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[1].frame, states[2].frame);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, FlowStateTraceTest,
                         ::testing::Values(StateRun{"EmptyFloorIsCleared", true, "Result"},
                                           StateRun{"BrokenFloorIsLost", false, "GameOver"}),
                         [](const ::testing::TestParamInfo<StateRun>& info) {
                             return std::string(info.param.name);
                         });

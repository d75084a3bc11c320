// A run's start from the stored progress (empty, handed on, damaged) and the
// lobby branch: what the driver reads, what it writes back, and what input it
// ignores.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "game/floors/level_manager.h"
#include "game/lobby/elevator_controller.h"
#include "game/lobby/elevator_switch_controller.h"
#include "game/lobby/loby_controller.h"
#include "game/save/save_data.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/data/stored_settings.h"

using Swipe = platform::InputQueue::Swipe;

namespace {
constexpr int c_Lobby = ElevatorController::c_LobyLevel;
}

TEST_F(FlowTest, EmptyStoreStartsAtTheLobbyWithDefaultsAndTheTitleTutorialBeforeSelection) {
    platform::StoredSettings::Get().ResetInMemory();
    Start();
    Step(3);
    MainGameManager& driver = Driver();
    EXPECT_EQ(driver.CurrentLevel(), c_Lobby);
    EXPECT_EQ(driver.ProgressLevel(), 1);
    EXPECT_EQ(driver.SelectLevel(), 0);
    EXPECT_EQ(driver.MainWeaponID(), 1);
    EXPECT_EQ(driver.SubWeaponID(), 2);
    EXPECT_TRUE(Button(1).IsActive());
    EXPECT_TRUE(Button(c_Lobby).IsActive());
    EXPECT_FALSE(Button(2).IsActive());

    // The title tutorial holds the run in None; a floor press meanwhile is
    // not a selection.
    StepSeconds(2.0);
    EXPECT_EQ(driver.State(), State::None);
    Look("**/FloorButton01");
    Step(2);
    Tap();
    Step(2);
    EXPECT_EQ(driver.State(), State::None);
    EXPECT_EQ(driver.SelectLevel(), 0);

    driver.OnClickNext();
    ASSERT_TRUE(RunUntilState(State::SelectLevel, 10.0));
    EXPECT_EQ(Stored(SaveData::TitleTutorialStatusKey), 1);
    // The other two tutorials are still due.
    EXPECT_EQ(Stored(SaveData::LobyTutorialStatusKey), -1);
    EXPECT_EQ(Stored(SaveData::BattleTutorialStatusKey), -1);
    StepSeconds(0.5);
    EXPECT_EQ(driver.SelectLevel(), 0);
    EXPECT_EQ(driver.State(), State::SelectLevel);
}

TEST_F(FlowTest, HandedOnFloorIsTakenOnceAndClearedInTheStoreFromTheFirstFrame) {
    Store(SaveData::NextLoadLevelKey, 4);
    Store(SaveData::CurrentLevelKey, 2);
    Store(SaveData::ProgressLevelKey, 5);
    Start();
    Step();
    MainGameManager& driver = Driver();
    EXPECT_EQ(driver.SelectLevel(), 4);
    EXPECT_EQ(Stored(SaveData::NextLoadLevelKey), 0);
    EXPECT_TRUE(Events("flush").empty());

    // No press: the selection loop waits for nothing and the elevator goes
    // from the stored floor to the handed-on one.
    ASSERT_TRUE(RunUntilState(State::Playing, 30.0));
    EXPECT_EQ(Stored(SaveData::CurrentLevelKey), 4);
    EXPECT_EQ(ActiveScene().FindObjectOfType<LevelManager>()->LoadedPath(), LevelManager::LevelPath(4));
    EXPECT_TRUE(Events("flush").empty());
    EXPECT_EQ(Stored(SaveData::NextLoadLevelKey), 0);
}

struct BadStore {
    const char* name;
    std::vector<std::pair<std::string_view, int>> stored;
    int currentLevel, progressLevel, mainWeapon, subWeapon;
};

class FlowBadStoreTest : public FlowTest, public ::testing::WithParamInterface<BadStore> {};

// A value out of range is read as the nearest sensible one, with one warning,
// and written back with one flush, so that every later reader of the store
// sees what the run uses.
TEST_P(FlowBadStoreTest, ReadsTheNearestSensibleValueAndStoresIt) {
    const BadStore& c = GetParam();
    for (const auto& [key, value] : c.stored)
        Store(key, value);
    Start();
    Step(3);
    MainGameManager& driver = Driver();
    EXPECT_EQ(driver.CurrentLevel(), c.currentLevel);
    EXPECT_EQ(driver.ProgressLevel(), c.progressLevel);
    EXPECT_EQ(driver.MainWeaponID(), c.mainWeapon);
    EXPECT_EQ(driver.SubWeaponID(), c.subWeapon);
    int warnings = 0;
    for (const platform::TraceRecord& r : Events("log"))
        if (r.Find("level")->text == "warning") ++warnings;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(Stored(SaveData::CurrentLevelKey, c_Lobby), c.currentLevel);
    EXPECT_EQ(Stored(SaveData::ProgressLevelKey, 1), c.progressLevel);
    EXPECT_EQ(Stored(SaveData::MainWeaponIDKey, 1), c.mainWeapon);
    EXPECT_EQ(Stored(SaveData::SubWeaponIDKey, 2), c.subWeapon);
    EXPECT_EQ(Events("flush").size(), 1u);
    // The run goes on to floor selection as usual.
    EXPECT_TRUE(RunUntilState(State::SelectLevel, 1.0));
}

INSTANTIATE_TEST_SUITE_P(
    Values, FlowBadStoreTest,
    ::testing::Values(
        BadStore{"MainOutOfRange", {{SaveData::MainWeaponIDKey, 9}}, c_Lobby, 1, 1, 2},
        BadStore{
            "SubZero", {{SaveData::MainWeaponIDKey, 3}, {SaveData::SubWeaponIDKey, 0}}, c_Lobby, 1, 1, 2},
        BadStore{"MainEqualsSub",
                 {{SaveData::MainWeaponIDKey, 2}, {SaveData::SubWeaponIDKey, 2}},
                 c_Lobby,
                 1,
                 1,
                 2},
        // Weapon 3 is not created on a fresh store, weapon 4 neither.
        BadStore{"MainNotCreated", {{SaveData::MainWeaponIDKey, 3}}, c_Lobby, 1, 1, 2},
        BadStore{"SubNotCreated",
                 {{SaveData::MainWeaponIDKey, 2}, {SaveData::SubWeaponIDKey, 4}},
                 c_Lobby,
                 1,
                 1,
                 2},
        BadStore{"CurrentLevel55", {{SaveData::CurrentLevelKey, 55}}, c_Lobby, 1, 1, 2},
        BadStore{"ProgressZero", {{SaveData::ProgressLevelKey, 0}}, c_Lobby, 1, 1, 2},
        BadStore{"ProgressNegative", {{SaveData::ProgressLevelKey, -4}}, c_Lobby, 1, 1, 2},
        BadStore{"Progress12", {{SaveData::ProgressLevelKey, 12}}, c_Lobby, 10, 1, 2}),
    [](const ::testing::TestParamInfo<BadStore>& info) { return std::string(info.param.name); });

// The floor script's progress check reads the corrected value: clearing floor
// 1 after a stored 0 unlocks floor 2.
TEST_F(FlowTest, ACorrectedProgressIsTheOneAClearUnlocksFrom) {
    Store(SaveData::ProgressLevelKey, 0);
    Store(SaveData::NextLoadLevelKey, 1);
    WriteFloor(1, "");
    Start();
    ASSERT_TRUE(RunUntilState(State::Result, 30.0));
    ASSERT_TRUE(RunUntil([&] { return !Events("drop").empty(); }, 5.0));
    EXPECT_EQ(Stored(SaveData::ProgressLevelKey), 2);
}

// The weapon window reads the equipped weapons from the store: after a stored
// weapon that is not created, it marks weapons 1 and 2, as the run equips them.
TEST_F(FlowTest, TheWeaponWindowShowsTheCorrectedWeaponsAsEquipped) {
    Store(SaveData::MainWeaponIDKey, 3);
    Store(SaveData::SubWeaponIDKey, 1);
    Start();
    ASSERT_TRUE(EnterLobby());
    StepSeconds(1.0);
    auto* lobby = ActiveScene().FindObjectOfType<LobyController>();
    const auto shown = [&](const char* name) {
        const platform::SceneObject* object = FindObject(fmt::format("**/WeaponWindow/**/{}", name));
        return object && object->ActiveSelf();
    };
    const struct {
        const char* display;
        bool main, sub;
    } cases[] = {{"**/WeaponDisplay01", true, false}, {"**/WeaponDisplay02", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        Press(c.display);
        ASSERT_TRUE(RunUntil([&] { return lobby->IsOpenWindow(); }, 5.0));
        EXPECT_EQ(shown("SelectedMain"), c.main);
        EXPECT_EQ(shown("Main"), !c.main);
        EXPECT_EQ(shown("SelectedSub"), c.sub);
        EXPECT_EQ(shown("Sub"), !c.sub);
        LookAtNothing();
        lobby->CloseWeaponManageWindow();
        ASSERT_TRUE(RunUntil([&] { return !lobby->IsOpenWindow(); }, 5.0));
        StepSeconds(1.0);
    }
}

// The lobby: no weapon, so swipes do nothing; its own button keeps the player
// there; a floor button ends the visit with the doors closed, then hands the
// floor on with a flush.
TEST_F(FlowTest, LobbyVisitIgnoresSwipesAndItsOwnButtonAndHandsOnTheChosenFloor) {
    Store(SaveData::ProgressLevelKey, 3);
    Start();
    ASSERT_TRUE(EnterLobby());
    MainGameManager& driver = Driver();
    StepSeconds(1.0);

    Forget();
    for (Swipe s : {Swipe::Up, Swipe::Down, Swipe::Left, Swipe::Right}) {
        PushSwipe(s);
        Step();
    }
    Step(5);
    EXPECT_EQ(driver.ActiveWeaponController(), nullptr);
    EXPECT_EQ(driver.MainWeaponID(), 1);
    EXPECT_EQ(driver.SubWeaponID(), 2);
    EXPECT_TRUE(Events("equip").empty());
    EXPECT_TRUE(Events("reload").empty());

    Look("**/FloorButtonLB");
    Step(2);
    Tap();
    StepSeconds(1.0);
    EXPECT_EQ(driver.SelectNextLevel(), c_Lobby);
    EXPECT_EQ(driver.State(), State::Playing);
    EXPECT_TRUE(Events("door").empty());

    Forget();
    Look("**/FloorButton03");
    Step(2);
    Tap();
    ASSERT_TRUE(RunUntilState(State::ResultSetting, 2.0));
    // Presses after the choice change nothing.
    driver.OnSelectLevel(2);
    EXPECT_EQ(driver.SelectNextLevel(), 3);
    ASSERT_TRUE(RunUntil([&] { return !Events("flush").empty(); }, 20.0));
    EXPECT_EQ(Stored(SaveData::NextLoadLevelKey), 3);
    EXPECT_EQ(Lines({"door", "snapshot", "save", "flush"}),
              (std::vector<std::string>{"door index=0 open=false", "door index=1 open=false",
                                        "door index=3 open=false", "door index=2 open=false",
                                        "save key=NextLoadLevel value=3", "flush"}));
}

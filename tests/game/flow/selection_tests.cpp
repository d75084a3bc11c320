// Floor selection through the gaze: the highlight follows the gaze from
// button to button, unusable buttons do nothing, the floor the elevator
// stands at may be chosen, and the first press decides the floor.
#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "game/floors/level_manager.h"
#include "game/lobby/elevator_controller.h"
#include "game/lobby/elevator_switch_controller.h"
#include "game/save/save_data.h"
#include "platform/core/scene.h"

namespace {
constexpr int c_LobbyLevel = ElevatorController::c_LobyLevel;
}

TEST_F(FlowTest, GazeMovingStraightToAnotherButtonMovesTheHighlightInOneFrame) {
    Store(SaveData::ProgressLevelKey, 3);
    Start();
    ASSERT_TRUE(RunUntilState(State::SelectLevel, 5.0));
    Look("**/FloorButton01");
    ASSERT_TRUE(RunUntil([&] { return IsTinted(Button(1)); }, 1.0));
    Look("**/FloorButton02");
    Step();
    EXPECT_FALSE(IsTinted(Button(1)));
    EXPECT_TRUE(IsTinted(Button(2)));
    LookAtNothing();
    Step();
    EXPECT_FALSE(IsTinted(Button(2)));
}

TEST_F(FlowTest, UnusableButtonIsNotLitAndItsPressChoosesNothing) {
    Start();
    ASSERT_TRUE(RunUntilState(State::SelectLevel, 5.0));
    ASSERT_FALSE(Button(5).IsActive());
    Look("**/FloorButton05");
    Step(3);
    EXPECT_FALSE(IsTinted(Button(5)));
    Tap();
    StepSeconds(1.0);
    EXPECT_EQ(Driver().SelectLevel(), 0);
    EXPECT_EQ(Driver().State(), State::SelectLevel);
    EXPECT_FALSE(IsTinted(Button(5)));
}

TEST_F(FlowTest, ChoosingTheFloorTheElevatorStandsAtIsATripOfZeroFloors) {
    Store(SaveData::ProgressLevelKey, 3);
    Store(SaveData::CurrentLevelKey, 3);
    Start();
    ASSERT_TRUE(RunUntilState(State::SelectLevel, 5.0));
    Look("**/FloorButton03");
    Step(2);
    Tap();
    ASSERT_TRUE(RunUntilState(State::Playing, 30.0));
    EXPECT_EQ(Driver().SelectLevel(), 3);
    EXPECT_EQ(Stored(SaveData::CurrentLevelKey), 3);
    EXPECT_EQ(ActiveScene().FindObjectOfType<LevelManager>()->LoadedPath(), LevelManager::LevelPath(3));
    EXPECT_NE(Driver().ActiveWeaponController(), nullptr);
}

// Presses after the one that chose the floor, while its script loads, the
// elevator travels and the last 0.2 s pass, change nothing: a floor's script
// must not run as another floor, nor the lobby's as a battle.
struct LaterPress {
    const char* name;
    int progress;
    int handedOn;       // "NextLoadLevel" the run starts with; 0: chosen by a press
    const char* first;  // the button that chooses, when none is handed on
    const char* later;  // pressed every few frames until the run plays
    int floor;          // the floor the run plays
};

class FlowLaterPressTest : public FlowTest, public ::testing::WithParamInterface<LaterPress> {};

TEST_P(FlowLaterPressTest, TheFirstPressDecides) {
    const LaterPress& c = GetParam();
    Store(SaveData::ProgressLevelKey, c.progress);
    Store(SaveData::CurrentLevelKey, 5);  // every trip passes some floors
    if (c.handedOn) Store(SaveData::NextLoadLevelKey, c.handedOn);
    Start();
    MainGameManager& driver = Driver();
    ASSERT_TRUE(RunUntilState(State::SelectLevel, 5.0));
    if (c.first) {
        Press(c.first);
        ASSERT_TRUE(RunUntil([&] { return driver.SelectLevel() != 0; }, 1.0));
    }
    Look(c.later);
    int frames = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (driver.State() == State::Playing) return true;
            if (++frames % 10 == 0) Tap();
            return false;
        },
        30.0));
    LookAtNothing();
    EXPECT_GT(frames, 30);  // the presses came all through the trip

    const auto* level = ActiveScene().FindObjectOfType<LevelManager>();
    EXPECT_EQ(driver.SelectLevel(), c.floor);
    EXPECT_EQ(level->LoadedPath(), LevelManager::LevelPath(c.floor));
    EXPECT_EQ(Stored(SaveData::CurrentLevelKey), c.floor);
    EXPECT_EQ(driver.ActiveWeaponController() != nullptr, c.floor != c_LobbyLevel);
    // Nothing is won without a fight: no floor was cleared by the lobby's script.
    StepSeconds(3.0);
    EXPECT_EQ(driver.State(), State::Playing);
    EXPECT_TRUE(Events("drop").empty());
    EXPECT_EQ(Stored(SaveData::ProgressLevelKey), c.progress);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, FlowLaterPressTest,
    ::testing::Values(LaterPress{"LobbyThenFloor", 1, 0, "**/FloorButtonLB", "**/FloorButton01",
                                 c_LobbyLevel},
                      LaterPress{"FloorThenLobby", 1, 0, "**/FloorButton01", "**/FloorButtonLB", 1},
                      LaterPress{"FloorThenFloor", 3, 0, "**/FloorButton02", "**/FloorButton03", 2},
                      LaterPress{"HandedOnThenFloor", 3, 2, nullptr, "**/FloorButton01", 2}),
    [](const ::testing::TestParamInfo<LaterPress>& info) { return std::string(info.param.name); });

// Floor selection through the gaze: the highlight follows the gaze from
// button to button, unusable buttons do nothing, and the floor the elevator
// stands at may be chosen.
#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "game/floors/level_manager.h"
#include "game/lobby/elevator_switch_controller.h"
#include "game/save/save_data.h"
#include "platform/core/scene.h"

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

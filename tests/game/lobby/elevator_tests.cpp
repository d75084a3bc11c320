// The elevator frame by frame: the monitor during trips, the trip's length
// and sounds, the doors and their sound, and the floor buttons (which can be
// used, what a press does, how far it travels).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flow/main_game_manager.h"
#include "game/lobby/door_controller.h"
#include "game/lobby/elevator_controller.h"
#include "game/lobby/elevator_switch_controller.h"
#include "game/scenes/animator_content.h"
#include "lobby_fixture.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/gaze/gaze_target.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text.h"

using platform::Color;
using DoorType = ElevatorController::DoorType;

namespace {

// Clip lengths in seconds. They are handed to the elevator in SetUp, and the trip-time test works
// out its expected duration from them.
constexpr float c_Start = 0.5f, c_Run = 1.2f, c_End = 0.3f;
// Resting height of the floor buttons. The press test expects the bottom of the travel at -1.1,
// which is 0.02 below this.
constexpr float c_RestY = -1.08f;

// Builds one elevator by hand, with real door, switch and audio components, and keeps raw pointers
// to the parts the tests read. The scene owns those objects, so the pointers are good as long as
// the scene lives.
class ElevatorTest : public LobbyEngineTest {
protected:
    void SetUp() override {
        LobbyEngineTest::SetUp();
        Start([this](platform::Scene& s) {
            AddAudioManager(s);
            // The driver stays in its first state: it is never enabled, so its phases never run.
            auto& driverObject = s.CreateObject("Driver");
            driver = &driverObject.AddComponent<MainGameManager>();
            driver->SetEnabled(false);

            auto& root = s.CreateObject("Elevator");
            source = &root.AddComponent<platform::AudioSource>();
            controller = &root.AddComponent<ElevatorController>();
            ElevatorController::References r;
            view = &s.CreateObject("MonitorView", root).AddComponent<platform::Text>();
            scroll = &s.CreateObject("MonitorScroll", root).AddComponent<platform::Text>();
            r.monitorViewText = view;
            r.monitorScrollText = scroll;
            r.startElevatorAudio = Clip("start", c_Start);
            r.movementElevatorAudio = Clip("run", c_Run);
            r.endElevatorAudio = Clip("end", c_End);
            // The order counts: animators enter the list as Front, Back, Right, Left, and the door
            // test expects a command for DoorType::Right to move the object named Right.
            for (const char* name : {"Front", "Back", "Right", "Left"}) {
                auto& door = s.CreateObject(name, root);
                auto& animator = door.AddComponent<platform::Animator>();
                animator.SetController(AnimatorContent::Door());
                door.AddComponent<platform::AudioSource>();
                // At 0.4 seconds the clip is still playing when the door test looks at it three
                // frames after the command.
                door.AddComponent<DoorController>().SetOpenDoorAudio(Clip("door", 0.4f));
                r.elevatorAnimatorList.push_back(&animator);
            }
            auto& panel = s.CreateObject("Buttons", root);
            // 99 is the lobby's level number, shown as "LB" on the monitor, so this makes ten
            // floors plus the lobby.
            for (int level : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 99}) {
                auto& button = s.CreateObject("Button" + std::to_string(level), panel);
                // x and z are non-zero so that the press test can tell whether moving the button
                // in y leaves them alone.
                button.GetTransform().SetLocalPosition({0.25f, c_RestY, 0.5f});
                // Grey is neither the usable nor the locked colour, so a white or black button
                // later proves that InitSwitchList painted it.
                button.AddComponent<platform::Renderer>().GetMaterial().color = {0.5f, 0.5f, 0.5f, 1};
                button.AddComponent<platform::GazeTarget>();
                auto& sw = button.AddComponent<ElevatorSwitchController>();
                sw.SetLevel(level);
                r.elevatorSwitchList.push_back(&sw);
                switches.push_back(&sw);
            }
            // The references are handed over last, once both lists are full, and r is empty
            // afterwards. The fixture keeps its own list of switches for Button().
            controller->SetReferences(std::move(r));
        });
    }

    // Finds a button by its level, not its place in the list, so 99 works like the others. An
    // unknown level throws, since there is no reference to return.
    ElevatorSwitchController& Button(int level) {
        for (auto* sw : switches)
            if (sw->Level() == level) return *sw;
        throw std::logic_error("no button");
    }
    static Color ColorOf(ElevatorSwitchController& sw) {
        return sw.GetComponent<platform::Renderer>()->GetMaterial().color;
    }
    // Raises the press on the gaze target instead of calling the switch, so the link between the
    // two is tested as well.
    static void Press(ElevatorSwitchController& sw) { sw.GetComponent<platform::GazeTarget>()->RaiseDown(); }

    struct Trip {
        std::vector<std::string> monitor;  // the still text each time it changed
        std::vector<std::string> clips;    // the source's clip each time it started one
        int frames = 0;                    // frames until the routine finished
        bool runLooped = false;
    };
    // Plays a whole trip and notes what changes on the monitor and the audio source. A sample is
    // taken before the first step, because StartRoutine already runs the routine up to its first
    // wait, and then one after each frame.
    Trip RunTrip(int from, int to) {
        Trip trip;
        // Clears what an earlier trip left behind, so the first text recorded must come from this
        // one.
        view->SetText("");
        auto record = [&] {
            // A text that stays up for many frames gives one entry, because it is compared with
            // the last one recorded. Text on a disabled monitor view is not counted.
            if (view->Enabled() && (trip.monitor.empty() || trip.monitor.back() != view->GetText()))
                trip.monitor.push_back(view->GetText());
            const std::string clip = source->Clip() ? source->Clip()->Name() : "";
            if (source->IsPlaying() && (trip.clips.empty() || trip.clips.back() != clip)) {
                trip.clips.push_back(clip);
                // The loop flag is read in the sample where the running sound first appears, since
                // the source is reused for the end sound later.
                if (clip == "run") trip.runLooped = source->Loop();
            }
        };
        platform::RoutineHandle handle = controller->StartRoutine(controller->StartMoveElevator(from, to));
        record();
        // 1000 frames is over 16 seconds against a trip of about 2, so the cap matters just for a
        // routine that never finishes.
        while (!handle.IsDone() && trip.frames < 1000) {
            Step();
            ++trip.frames;
            record();
        }
        return trip;
    }

    MainGameManager* driver = nullptr;
    ElevatorController* controller = nullptr;
    platform::AudioSource* source = nullptr;
    platform::Text* view = nullptr;
    platform::Text* scroll = nullptr;
    std::vector<ElevatorSwitchController*> switches;
};

TEST_F(ElevatorTest, TripsCountTheFloorsOnTheMonitor) {
    using V = std::vector<std::string>;
    struct Case {
        int from, to;
        V monitor;
    };
    // The lobby counts as the level below floor 1: going from 99 to 3 passes LB, 1, 2, 3 and not
    // the numbers between 99 and 3. Both end floors are shown.
    const Case cases[] = {
        {99, 3, {"LB", "1", "2", "3"}},
        {5, 99, {"5", "4", "3", "2", "1", "LB"}},
        {2, 1, {"2", "1"}},
        {1, 10, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    // The trips share one scene, so each later case also starts from the monitor and audio state
    // the previous trip left.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const Trip trip = RunTrip(c.from, c.to);
        EXPECT_EQ(trip.monitor, c.monitor);
        // Each sound replaces the one before; the running one loops.
        EXPECT_EQ(trip.clips, (V{"start", "run", "end"}));
        EXPECT_TRUE(trip.runLooped);
        EXPECT_FALSE(scroll->Enabled());
    }
}

TEST_F(ElevatorTest, EveryTripTakesTheSameTimeWhateverItsLength) {
    const int oneFloor = RunTrip(1, 2).frames;
    const int nineFloors = RunTrip(1, 10).frames;
    const int fromLobby = RunTrip(99, 10).frames;
    EXPECT_EQ(oneFloor, nineFloors);
    EXPECT_EQ(oneFloor, fromLobby);
    // The start and run sounds are each cut 0.05 seconds short by the next one, and the end sound
    // plays out: 0.45 + 1.15 + 0.3 = 1.9 seconds, or 114 frames. The number of floors does not
    // enter into it.
    const double seconds = (c_Start - 0.05) + (c_Run - 0.05) + c_End;
    // Two frames of slack, because waits can end only on a frame boundary.
    EXPECT_NEAR(oneFloor * c_Dt, seconds, 2 * c_Dt);
    EXPECT_FLOAT_EQ(controller->TripSeconds(), static_cast<float>(seconds));
}

TEST_F(ElevatorTest, ATripToTheSameFloorIsSilentAndImmediate) {
    for (int floor : {4, 99}) {
        SCOPED_TRACE(floor);
        // No Step() follows, so the routine has to reach its end inside StartRoutine.
        platform::RoutineHandle handle =
            controller->StartRoutine(controller->StartMoveElevator(floor, floor));
        EXPECT_TRUE(handle.IsDone());
        EXPECT_EQ(view->GetText(), floor == 99 ? "LB" : "4");
        EXPECT_FALSE(source->IsPlaying());
        // No trip has run in this scene, so a null clip shows that the source was never given a
        // sound, not merely that it stopped.
        EXPECT_EQ(source->Clip(), nullptr);
    }
}

TEST_F(ElevatorTest, MonitorShowsOneTextAtATime) {
    controller->SetMonitorText("Select the floor", true);
    EXPECT_TRUE(scroll->Enabled());
    EXPECT_FALSE(view->Enabled());
    EXPECT_EQ(scroll->GetText(), "Select the floor");
    // Level 0 is shown as the lobby too, just like 99.
    controller->SetMonitorLevelText(0);
    EXPECT_EQ(view->GetText(), "LB");
    EXPECT_TRUE(view->Enabled());
    EXPECT_FALSE(scroll->Enabled());
    controller->SetMonitorLevelText(7);
    EXPECT_EQ(view->GetText(), "7");
}

TEST_F(ElevatorTest, DoorsOpenAndCloseThroughTheirAnimatorAndSoundAsTheyOpen) {
    std::vector<std::pair<DoorType, bool>> commands;
    struct Recorder {
        std::vector<std::pair<DoorType, bool>>* out;
        void On(ElevatorController&, DoorType type, bool open) { out->push_back({type, open}); }
    } recorder{&commands};
    ElevatorController::DoorCommanded.Subscribe<&Recorder::On>(&recorder);

    platform::SceneObject* right = ActiveScene().Find("Elevator/Right");
    auto* doorSource = right->GetComponent<platform::AudioSource>();
    // The animator's flag and IsDoorOpen change with the command itself, before any frame has run.
    // The sound needs frames, as it hangs on the animation.
    controller->OpenDoor(DoorType::Right);
    EXPECT_TRUE(right->GetComponent<platform::Animator>()->GetBool("Open"));
    EXPECT_TRUE(controller->IsDoorOpen(DoorType::Right));
    EXPECT_FALSE(controller->IsDoorOpen(DoorType::Front));
    Step(3);
    // The opening animation's event plays the door's own sound.
    ASSERT_NE(doorSource->Clip(), nullptr);
    EXPECT_EQ(doorSource->Clip()->Name(), "door");
    EXPECT_TRUE(doorSource->IsPlaying());
    // Front has the same components and clip, so its silence shows that the event reaches just the
    // door that opened.
    EXPECT_FALSE(ActiveScene().Find("Elevator/Front")->GetComponent<platform::AudioSource>()->IsPlaying());

    controller->CloseDoor(DoorType::Right);
    EXPECT_FALSE(right->GetComponent<platform::Animator>()->GetBool("Open"));
    EXPECT_FALSE(controller->IsDoorOpen(DoorType::Right));
    ElevatorController::DoorCommanded.Unsubscribe<&Recorder::On>(&recorder);
    EXPECT_EQ(commands,
              (std::vector<std::pair<DoorType, bool>>{{DoorType::Right, true}, {DoorType::Right, false}}));
}

TEST_F(ElevatorTest, UnlockedFloorsAndTheLobbyAreUsable) {
    for (int progress : {1, 4, 10}) {
        SCOPED_TRACE(progress);
        // The same switches are set up again with growing progress, so buttons locked in one round
        // must become usable in the next.
        controller->InitSwitchList(progress);
        for (auto* sw : switches) {
            // With progress 4, floors 1 to 4 are usable and 5 to 10 are not. The lobby needs its
            // own clause because 99 is above any progress.
            const bool usable = sw->Level() <= progress || sw->Level() == 99;
            EXPECT_EQ(sw->IsActive(), usable) << sw->Level();
            EXPECT_EQ(ColorOf(*sw), usable ? Color::White() : Color::Black()) << sw->Level();
        }
        EXPECT_EQ(scroll->GetText(), "Select the floor");
        EXPECT_TRUE(scroll->Enabled());
    }
}

TEST_F(ElevatorTest, InactiveButtonIgnoresGazeAndPresses) {
    controller->InitSwitchList(1);
    ElevatorSwitchController& locked = Button(2);
    locked.HighlightStart();
    EXPECT_EQ(ColorOf(locked), Color::Black());
    Press(locked);
    // Five frames would move a pressed button by about 0.007, enough for the height check to
    // notice.
    Step(5);
    EXPECT_TRUE(effects.empty());
    EXPECT_FLOAT_EQ(locked.GetTransform().LocalPosition().y, c_RestY);

    // An active one lights with its tint and goes back exactly.
    ElevatorSwitchController& open = Button(1);
    open.HighlightStart();
    // White plus a tint of 0.7 per channel gives 1.7, and alpha goes from 1 to 2. The sum is not
    // clamped to 1.
    EXPECT_EQ(ColorOf(open), (Color{1.7f, 1.7f, 1.7f, 2}));
    open.HighlightStop();
    EXPECT_EQ(ColorOf(open), Color::White());
}

TEST_F(ElevatorTest, PressOutsideSelectionSoundsAndTravelsDownAndBack) {
    controller->InitSwitchList(3);
    ElevatorSwitchController& button = Button(3);
    ASSERT_EQ(driver->State(), MainGameManager::GameState::None);
    Press(button);
    // Neither a selected floor nor a next floor in this state.
    EXPECT_EQ(driver->SelectLevel(), 0);
    EXPECT_EQ(driver->SelectNextLevel(), 0);
    // Effect 3 sounds exactly once, even though the press selects nothing.
    EXPECT_EQ(effects, std::vector<int>{3});

    // The travel per frame, 0.08 / 60 or about 0.0013, is the most the button may overshoot at
    // either end.
    const float frameTravel = button.MoveSpeed() * static_cast<float>(c_Dt);
    float lowest = c_RestY;
    int frames = 0;
    bool wentUp = false;
    float previous = button.GetTransform().LocalPosition().y;
    while (frames < 200) {
        Step();
        ++frames;
        const platform::Vector3 p = button.GetTransform().LocalPosition();
        EXPECT_FLOAT_EQ(p.x, 0.25f);
        EXPECT_FLOAT_EQ(p.z, 0.5f);
        // Once set, this stays set, so lowest keeps the height of the last frame before the turn.
        if (p.y > previous) wentUp = true;
        // Down all the way first, then up: no turn before the bottom.
        if (!wentUp) lowest = p.y;
        previous = p.y;
        if (wentUp && p.y >= c_RestY) break;
    }
    EXPECT_LE(lowest, -1.1f);
    // The turn comes on the first frame at or past -1.1, so the lowest point lies within one
    // frame's travel below it. The tiny extra term absorbs float rounding.
    EXPECT_GT(lowest, -1.1f - frameTravel - 1e-6f);
    const float last = button.GetTransform().LocalPosition().y;
    EXPECT_GE(last, c_RestY);
    EXPECT_LT(last, c_RestY + frameTravel + 1e-6f);
    // 2 cm down and 2 cm up at 0.08 per second.
    EXPECT_NEAR(frames * c_Dt, 2 * 0.02 / 0.08, 3 * c_Dt);
    // The button stays where its last frame left it, which may be slightly above c_RestY, so the
    // comparison is with last.
    Step(10);
    EXPECT_FLOAT_EQ(button.GetTransform().LocalPosition().y, last);
}

}  // namespace

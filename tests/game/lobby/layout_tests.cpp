// The real elevator and lobby layouts in one scene: the names scripts rely
// on, the gaze reaching the buttons and displays but not through the walls,
// and the wiring between the window's buttons and the lobby.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "game/lobby/door_controller.h"
#include "game/lobby/elevator_controller.h"
#include "game/lobby/elevator_switch_controller.h"
#include "game/lobby/loby_controller.h"
#include "game/lobby/pickup_weapon_controller.h"
#include "game/scenes/elevator_layout.h"
#include "game/scenes/lobby_layout.h"
#include "game/ui/ui_interactive_item.h"
#include "lobby_fixture.h"
#include "platform/animation/animator.h"
#include "platform/gaze/gaze_target.h"
#include "platform/gaze/panel_fader.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

using platform::SceneObject;
using platform::Vector3;

namespace {

// The player's eye: above the origin, 1.6 up. The gaze checks cast their rays from here.
const Vector3 c_Eye{0, 1.6f, 0};

// Builds both layouts together, since what the gaze can reach in the lobby depends on the
// elevator's walls and doors as well.
class LayoutTest : public LobbyEngineTest {
protected:
    void SetUp() override {
        LobbyEngineTest::SetUp();
        // The gaze checks are physics raycasts, so this system joins the audio and animation ones
        // before the scene is started.
        engine.AddSystem(physics);
        Start([this](platform::Scene& s) {
            elevator = ElevatorLayout::Build(s);
            loby = LobbyLayout::Build(s, {nullptr, nullptr, 6});
        });
        Step();
    }
    // What the gaze ray from the eye towards `target` rests on first.
    static SceneObject* Looked(const Vector3& target) {
        platform::RaycastHit hit;
        // Gives null when nothing lies within 20 units. The ray does not stop at the target, so
        // the result may also be something behind it.
        return platform::Physics::Raycast(c_Eye, target - c_Eye, 20, hit) ? hit.object : nullptr;
    }
    SceneObject* Named(const std::string& path) { return ActiveScene().Find(path); }

    platform::PhysicsSystem physics;
    ElevatorLayout::Elevator elevator;
    LobbyLayout::Loby loby;
};

TEST_F(LayoutTest, ElevatorButtonsDoorsAndMonitorAreWiredAndInReach) {
    // Fatal on a wrong count, because front() and back() are used below.
    ASSERT_EQ(elevator.switches.size(), 11u);
    // Progress 10 unlocks all the floors, so the loop can expect every switch to be active.
    elevator.controller->InitSwitchList(10);
    for (auto* sw : elevator.switches) {
        SceneObject& button = sw->GetObject();
        SCOPED_TRACE(button.Name());
        EXPECT_EQ(button.Name(), ElevatorLayout::ButtonName(sw->Level()));
        EXPECT_TRUE(sw->IsActive());
        // The resting height must be above the pushed one, or a press would have no way to travel
        // down.
        EXPECT_GT(sw->FirstPosition().y, sw->PushPositionY());
        const Vector3 at = button.GetTransform().Position();
        // Between 1.1 and 1.7 units from the eye.
        EXPECT_NEAR(glm::length(at - c_Eye), 1.4f, 0.3f);
        // The ray aims at the button's own position, so a neighbour or panel in front of it would
        // be returned instead and fail the check.
        EXPECT_EQ(Looked(at), &button);
    }
    EXPECT_EQ(elevator.switches.front()->GetObject().Name(), "FloorButton01");
    EXPECT_EQ(elevator.switches.back()->Level(), 99);

    const char* names[] = {"Front", "Back", "Right", "Left"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(elevator.doors[i]->Name(), names[i]);
        EXPECT_NE(elevator.doors[i]->GetComponent<DoorController>()->OpenDoorAudio(), nullptr);
        // A closed door stops the gaze.
        const Vector3 out = elevator.doors[i]->GetTransform().Position() + Vector3{0, 1.6f, 0};
        // The target lies as far behind the door as the door is from the eye, so the ray has to
        // pass through the closed panel to get there.
        SceneObject* hit = Looked(out + (out - c_Eye));
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->Name(), "Panel");
    }
    // Walls and ceiling stop the gaze within the car.
    for (Vector3 direction :
         {Vector3{1, 0, 1}, Vector3{-1, 0.2f, -0.3f}, Vector3{0, 1, 0}, Vector3{0, -1, 0}}) {
        platform::RaycastHit hit;
        ASSERT_TRUE(platform::Physics::Raycast(c_Eye, direction, 20, hit));
        // Rays reach 20 units, so a gap in the car would give a far hit or none at all.
        EXPECT_LT(hit.distance, 2.0f);
    }
    EXPECT_EQ(elevator.monitorView->GetObject().Name(), "MonitorView");
    EXPECT_EQ(elevator.monitorScroll->GetObject().Name(), "MonitorScroll");
    EXPECT_EQ(elevator.monitorScroll->GetText(), "Select the floor");
}

TEST_F(LayoutTest, LobbyIsHiddenUntilOpenedThenDisplaysShowThroughTheFrontDoor) {
    EXPECT_FALSE(loby.room->ActiveSelf());
    ASSERT_EQ(loby.displays.size(), 6u);
    loby.controller->Open(1, 2, 1);
    // The displays stand beyond the front door, and its closed panel would stop the gaze.
    elevator.controller->OpenDoor(ElevatorController::DoorType::Front);
    Step(90);  // the door slides open
    for (int id = 1; id <= 6; ++id) {
        SCOPED_TRACE(id);
        // Weapon IDs start at 1 and the list at 0.
        PickupWeaponController* display = loby.displays[id - 1];
        EXPECT_EQ(display->WeaponID(), id);
        EXPECT_EQ(display->GetTransform().Parent()->GetObject().Name(),
                  fmt::format("WeaponDisplay{:02}", id));
        EXPECT_NE(display->GetComponent<platform::GazeTarget>(), nullptr);
        EXPECT_FALSE(display->m_Renders.empty());
        EXPECT_EQ(Looked(display->GetTransform().Position()), &display->GetObject());
    }
    // The window is hidden; its buttons call the lobby.
    EXPECT_FALSE(loby.window->ActiveSelf());
    EXPECT_EQ(loby.window->Name(), "WeaponWindow");
    for (const char* name :
         {"Title", "Grade", "Main", "Sub", "Upgrade", "Close", "SelectedMain", "SelectedSub"})
        EXPECT_NE(loby.window->GetTransform().Find(name), nullptr) << name;
    // Exactly one action each: none would leave the button dead, and two would run its action
    // twice per click.
    for (UIInteractiveItem* button : {loby.mainButton, loby.subButton, loby.upgradeButton, loby.closeButton})
        EXPECT_EQ(button->ClickActions().Count(), 1u);
    EXPECT_NE(loby.supportCharacterAnimator, nullptr);

    // The window, open with a display slid forward to the active position:
    // the display stands beside the window, in reach of the gaze, and
    // nothing stands between the eye and any part of the window.
    PickupWeaponController* chosen = loby.displays[2];
    // Selects the display and shows the window directly, without a press or a fade, so only the
    // slide has to be waited for.
    chosen->ChangeActive(true);
    loby.window->SetActive(true);
    Step(100);
    // The active position is given in the space of the display's parent, two levels above the
    // controller, so it is converted to world space before comparing.
    const Vector3 active =
        chosen->GetTransform().Parent()->Parent()->TransformPoint(chosen->ActivePosition());
    // A display still on its way would make the gaze checks below depend on timing, so its arrival
    // is checked first.
    EXPECT_NEAR(glm::length(chosen->GetTransform().Position() - active), 0.0f, 1e-3f) << "still sliding";
    EXPECT_NEAR(glm::length(active - c_Eye), 2.0f, 0.5f);
    EXPECT_EQ(Looked(chosen->GetTransform().Position()), &chosen->GetObject());
    const platform::Transform& window = loby.window->GetTransform();
    const platform::Vector2 size = loby.window->GetComponent<platform::RectTransform>()->SizeDelta();
    // Fifteen points across the window. 0.48 of the size stays just inside the edge at 0.5, where
    // a ray could slip past.
    for (float u : {-0.48f, -0.25f, 0.0f, 0.25f, 0.48f})
        for (float v : {-0.48f, 0.0f, 0.48f}) {
            SCOPED_TRACE(fmt::format("at ({}, {}) of the window", u, v));
            SceneObject* hit = Looked(window.TransformPoint({u * size.x, v * size.y, 0}));
            ASSERT_NE(hit, nullptr);
            // A button or text on the window may take the hit, so descendants count as well as the
            // window itself.
            EXPECT_TRUE(hit == loby.window || hit->GetTransform().IsChildOf(window)) << hit->Name();
        }
}

}  // namespace

// The elevator of the main scene: a 2.4 m x 2.4 m car at the origin, drawn
// by its models (the car, its doors, the button panel, the buttons, the
// monitor), with colliders where the models show a floor, a ceiling and four
// walls, so the gaze ray stops at them; each wall with a door opening and a
// sliding door, and on the front wall right of the door the panel of floor
// buttons with the floor monitor above it, at about the eye's height. The
// car's lamp is a spot light down from the ceiling that throws shadows.
//
// Doors face outwards: Front +z, Back -z, Right +x, Left -x. Each door object
// ("Front", "Back", "Right", "Left") carries the door animator, whose pose
// target is the door's panel, a DoorController and the audio source of its
// opening sound. The buttons "FloorButton01" ... "FloorButton10" and
// "FloorButtonLB" sit under "FloorButtons", whose local y axis points out of
// the panel towards the player, so a press (down along y to -1.1) sinks a
// button into the panel.
#pragma once

#include <array>
#include <vector>

namespace platform {
class Animator;
class Scene;
class SceneObject;
class Text;
}  // namespace platform

class DoorController;
class ElevatorController;
class ElevatorSwitchController;

class ElevatorLayout {
public:
    ElevatorLayout() = delete;

    static constexpr float c_Width = 2.4f;  // inner size along x and z
    static constexpr float c_Height = 2.6f;
    static constexpr float c_WallThickness = 0.1f;
    static constexpr float c_DoorWidth = 1.1f;
    static constexpr float c_DoorHeight = 2.1f;
    // Rest height of a floor button under its parent: just above the fully
    // pressed -1.1, so a press travels 2 cm.
    static constexpr float c_ButtonRestY = -1.08f;

    struct Elevator {
        platform::SceneObject* root = nullptr;  // "Elevator", carries the controller
        ElevatorController* controller = nullptr;
        // By ElevatorController::DoorType: Front, Back, Right, Left.
        std::array<platform::SceneObject*, 4> doors{};
        std::array<platform::Animator*, 4> doorAnimators{};
        std::array<DoorController*, 4> doorControllers{};
        // Floors 1 to 10, then the lobby.
        std::vector<ElevatorSwitchController*> switches;
        platform::Text* monitorView = nullptr;
        platform::Text* monitorScroll = nullptr;
    };

    // Builds the elevator under a new root "Elevator", wired and ready; every
    // floor button starts inactive until InitSwitchList.
    static Elevator Build(platform::Scene& scene);

    // "FloorButton01" ... "FloorButton10", "FloorButtonLB".
    static const char* ButtonName(int level);
};

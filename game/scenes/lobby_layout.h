// The lobby of the main scene, seen through the elevator's front door (+z):
// the room "Loby" (hidden until LobyController::Open shows it) with the six
// weapon displays on pedestals, the support character, and the weapon window
// "WeaponWindow"; and the LobyController on a root object of its own, which
// stays active so that the window's fades can run as its routines.
//
// Each display "WeaponDisplayNN" is the object that slides; its child "Model"
// carries the PickupWeaponController, the gaze target, the colliders (the
// gun's, and one over the pedestal and the name plate below it, so the whole
// display opens the window) and the renderers it lights. The displays hang
// under "WeaponDisplays", placed so that the shared active position
// (0.337, 1.1, -0.65) lies right of the window at the eye's height, about
// 2 m in front of the player's eye and above the lines of sight to the
// name plates.
//
// The window is an opaque world-space panel in pixels of c_WindowPixel,
// standing inside the car left of the view's middle and facing the eye, so
// that the display sliding forward shows beside it and nothing stands before
// it: "Title" and "Grade" across the top; the statistics under "Status"
// (hidden for a weapon not yet created, when "CreateHint" says what creating
// it takes); the part slots "Parts/Part1" ... "Part4", each a picture with
// its "Text" beside it; the gaze buttons "Main", "Sub", "Upgrade", "Close"
// and the marks "SelectedMain" and "SelectedSub".
#pragma once

#include <vector>

namespace platform {
class Animator;
class PanelFader;
class Scene;
class SceneObject;
}  // namespace platform

class AudioManager;
class LobyController;
class PickupWeaponController;
class UIInteractiveItem;
class WeaponManager;

class LobbyLayout {
public:
    LobbyLayout() = delete;

    struct Setup {
        WeaponManager* weaponManager = nullptr;
        AudioManager* audioManager = nullptr;
        int weaponCount = 6;  // one display per weapon ID 1..weaponCount
    };

    struct Loby {
        platform::SceneObject* room = nullptr;  // "Loby"
        LobyController* controller = nullptr;   // on the root "LobyController"
        // By weapon ID, from 1.
        std::vector<PickupWeaponController*> displays;
        platform::Animator* supportCharacterAnimator = nullptr;
        platform::SceneObject* window = nullptr;  // "WeaponWindow"
        platform::PanelFader* windowFader = nullptr;
        UIInteractiveItem* mainButton = nullptr;
        UIInteractiveItem* subButton = nullptr;
        UIInteractiveItem* upgradeButton = nullptr;
        UIInteractiveItem* closeButton = nullptr;
    };

    static Loby Build(platform::Scene& scene, const Setup& setup);

    // The window's gaze buttons count in these pixels.
    static constexpr float c_WindowPixel = 0.0014f;
};

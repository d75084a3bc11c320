// The menu of the main scene: the root "Menu" with its MenuController and,
// below it, the panel "MenuPanel" (hidden until the menu opens), in the same
// millimetre units as the other panels but drawn smaller, since it stands
// closer to the eye. From the top: the heading; "Resume" and "Recentre";
// a row each for the look's sensitivity, the inverted look and the master,
// music and effects volumes, each with its value and "-" and "+" buttons
// (the inverted look a single button that shows its value); "FullScreen"
// and "Quit". Every button is a gaze button bound to the controller.
#pragma once

#include "game/scenes/tutorial_panels.h"

namespace platform {
class GazeRaycaster;
}

class MenuController;

struct MenuPanel {
    platform::SceneObject* root = nullptr;   // "Menu"
    platform::SceneObject* panel = nullptr;  // "MenuPanel"
    MenuController* controller = nullptr;
};

MenuPanel BuildMenuPanel(platform::Scene& scene, const platform::Transform& view,
                         platform::GazeRaycaster& raycaster);

// The main scene's result panel, `ResultPanel`: a "FLOOR CLEAR" title, an
// information line, three picture slots for the dropped blueprint parts
// (each with the caption that names the part's weapon and grade), the
// message shown when nothing dropped, and the Next button below it, bound
// to the controller. The panel is left inactive; the driver shows it.
#pragma once

#include "game/scenes/tutorial_panels.h"

class ResulutUIController;

struct ResultPanel {
    platform::SceneObject* panel = nullptr;
    ResulutUIController* resulutUIController = nullptr;
};

ResultPanel BuildResultPanel(platform::Scene& scene,
                             const platform::Vector3& position = ui_content::c_PanelPosition,
                             platform::Transform* parent = nullptr);

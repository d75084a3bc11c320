// The main scene's three tutorial panels (title, lobby, battle) and the
// pieces of world-space user interface they share with the result panel.
//
// A panel is a canvas whose units are millimetres (the root is scaled by
// 0.001) facing the player, its local +z pointing away from the viewer, so a
// gaze button lifted towards smaller z comes towards the eye. Every panel
// and button has a collider so the gaze ray finds it; buttons stand 10 mm
// in front of their panel.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "game/scenes/tutorial_texts.h"
#include "platform/core/math.h"
#include "platform/ui/sprite.h"

namespace platform {
class Scene;
class SceneObject;
class Transform;
}  // namespace platform

class TutorialCanvasController;
class UIInteractiveItem;

namespace ui_content {

// A text in its English and Japanese forms.
struct LocalizedLine {
    std::string_view english;
    std::string_view japanese;
};

// Inside the 2.4 m elevator, 1.1 m ahead of the eye: nearer than the front
// door, so a closed door neither hides the panel nor stops the gaze ray.
inline constexpr platform::Vector3 c_PanelPosition{0.0f, 1.6f, 1.1f};
inline constexpr float c_PanelScale = 0.001f;

// A panel root: canvas group (starting transparent), fader, background
// image, collider. Inactive objects are the caller's choice.
platform::SceneObject& MakePanel(platform::Scene& scene, std::string name, platform::Vector2 size,
                                 const platform::Vector3& position, platform::Transform* parent);
// A text element with its Japanese form, at a local position of its parent.
platform::SceneObject& MakeLabel(platform::Scene& scene, platform::SceneObject& parent, std::string name,
                                 LocalizedLine line, int fontSize, platform::Vector3 localPosition,
                                 platform::Vector2 size);
// The face of every gaze button: light grey with a faint bevel, and no hue
// of its own, for the image's colour multiplies it. At rest (white) the
// button is a light key; looked at, it shows the gaze tint's own colour.
const platform::SpriteHandle& ButtonSprite();
// A button label's colour: dark, to read on the light face and on the tint.
inline constexpr platform::Color c_ButtonLabel{0.07f, 0.08f, 0.10f, 1};

// A gaze button: rectangle, image, collider, gaze target and interactive
// item, with a localised label child; bind its ClickActions.
inline constexpr platform::Vector2 c_GazeButtonSize{240, 90};
inline constexpr int c_GazeButtonFontSize = 34;
UIInteractiveItem& MakeGazeButton(platform::Scene& scene, platform::SceneObject& parent, std::string name,
                                  LocalizedLine label, platform::Vector3 localPosition,
                                  platform::Vector2 size = c_GazeButtonSize,
                                  int fontSize = c_GazeButtonFontSize);

}  // namespace ui_content

struct TutorialPanels {
    TutorialCanvasController* titleTutorial = nullptr;
    TutorialCanvasController* lobyTutorial = nullptr;
    TutorialCanvasController* battleTutorial = nullptr;
};

// One tutorial panel named `name` with a heading, one slide per line (an
// image with the text as a child, "SlideN/Text") and the Prev, Next and
// Finish buttons bound to the controller. The panel is left inactive: the
// driver shows it.
TutorialCanvasController& BuildTutorialPanel(platform::Scene& scene, std::string name,
                                             ui_content::LocalizedLine heading,
                                             std::span<const ui_content::LocalizedLine> slides,
                                             const platform::Vector3& position = ui_content::c_PanelPosition,
                                             platform::Transform* parent = nullptr);
// The same with slides whose texts follow the device in use (UIDeviceText).
TutorialCanvasController& BuildTutorialPanel(platform::Scene& scene, std::string name,
                                             ui_content::LocalizedLine heading,
                                             std::span<const tutorial_texts::Slide> slides,
                                             const platform::Vector3& position = ui_content::c_PanelPosition,
                                             platform::Transform* parent = nullptr);

// TitleTutorial, LobyTutorial and BattleTutorial with the game's slides
// (tutorial_texts), which name the controls of the device in use.
TutorialPanels BuildTutorialPanels(platform::Scene& scene,
                                   const platform::Vector3& position = ui_content::c_PanelPosition,
                                   platform::Transform* parent = nullptr);

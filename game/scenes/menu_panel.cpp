/*
 * Builds the menu's object tree and wires it to its MenuController. SettingRow makes a row with
 * its name, and Stepper adds the two buttons and the value to it. Button presses call the
 * controller, while the value texts are gathered in a References struct that the controller
 * receives once the whole panel stands, just before the panel is hidden. The controller sits on
 * the root, so hiding the panel does not deactivate the object that carries it.
 */
#include "game/scenes/menu_panel.h"

#include <array>
#include <functional>

#include "game/ui/menu_controller.h"
#include "game/ui/ui_interactive_item.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"

using platform::Scene;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using ui_content::LocalizedLine;
using Channel = platform::VolumePreferences::Channel;

namespace {

constexpr Vector2 c_PanelSize{760, 820};
// 0.6 mm a unit, 0.75 m ahead and 0.1 m below the eye: about 35 degrees
// tall, the whole menu in view at once.
constexpr float c_PanelScale = 0.0006f;
constexpr float c_Distance = 0.75f;
constexpr float c_Drop = 0.1f;

constexpr float c_HeadingY = 360;
constexpr float c_TopRowY = 265, c_BottomRowY = -265;
// Half of 330 is 165, so the pair at -175 and 175 covers -340 to -10 and 10 to 340: a gap of 20
// between them and 40 to each side of the panel.
constexpr float c_WideButtonX = 175;
constexpr Vector2 c_WideButton{330, 80};
// A setting's row: its name on the left, "-", the value and "+" on the right.
constexpr float c_SettingY[] = {165, 85, 5, -75, -155};
// The name covers -360 to 20 in x, and the controls follow without overlap: minus 70 to 150, value
// 155 to 265, plus 270 to 350. Moving or widening one means checking its neighbours.
constexpr float c_NameX = -170, c_NameWidth = 380;
constexpr float c_MinusX = 110, c_ValueX = 210, c_PlusX = 310;
constexpr Vector2 c_StepButton{80, 64};
constexpr Vector2 c_ValueSize{110, 64};
// 280 wide around c_ValueX gives 70 to 350, the same span as a stepper's three parts, so the
// toggle lines up with the rows below and above it.
constexpr Vector2 c_ToggleButton{280, 64};
constexpr int c_FontSize = 32;
constexpr int c_StepFontSize = 40;

constexpr LocalizedLine c_Heading{"MENU", "メニュー"};
constexpr LocalizedLine c_Resume{"RESUME", "再開"};
constexpr LocalizedLine c_Recentre{"RECENTRE", "正面を直す"};
constexpr LocalizedLine c_Sensitivity{"LOOK SENSITIVITY", "視点の感度"};
constexpr LocalizedLine c_Invert{"INVERT LOOK", "上下の反転"};
constexpr LocalizedLine c_Off{"OFF", "オフ"};
constexpr LocalizedLine c_Fullscreen{"FULL SCREEN", "全画面"};
constexpr LocalizedLine c_Quit{"QUIT", "終了"};
constexpr LocalizedLine c_Minus{"-", "-"};
constexpr LocalizedLine c_Plus{"+", "+"};

struct VolumeRow {
    const char* name;
    LocalizedLine label;
    Channel channel;
};
// The order must match the values array in BuildMenuPanel, which pairs entry i with a text
// pointer, and each entry needs its own y in c_SettingY from index 2 on.
constexpr std::array<VolumeRow, 3> c_Volumes{{
    {"Master", {"MASTER VOLUME", "全体の音量"}, Channel::Master},
    {"Music", {"MUSIC VOLUME", "音楽の音量"}, Channel::Music},
    {"Effects", {"EFFECTS VOLUME", "効果音の音量"}, Channel::Effects},
}};

// A setting's row under `panel`: its name, and the object the row's
// controls hang under ("Sensitivity", "Master", ...).
SceneObject& SettingRow(Scene& scene, SceneObject& panel, const char* name, LocalizedLine label, float y) {
    SceneObject& row = scene.CreateObject(name, panel);
    row.GetTransform().SetLocalPosition({0, y, 0});
    auto& text = *ui_content::MakeLabel(scene, row, "Name", label, c_FontSize, {c_NameX, 0, -2},
                                        {c_NameWidth, c_ValueSize.y})
                      .GetComponent<platform::Text>();
    text.SetAlignment(platform::Text::Alignment::Left);
    return row;
}

// "-", the value and "+" on a row, each press a step down or up; the value's text.
platform::Text& Stepper(Scene& scene, SceneObject& row, const std::function<void(int)>& step) {
    for (const int steps : {-1, 1}) {
        UIInteractiveItem& button = ui_content::MakeGazeButton(
            scene, row, steps < 0 ? "Minus" : "Plus", steps < 0 ? c_Minus : c_Plus,
            {steps < 0 ? c_MinusX : c_PlusX, 0, -10}, c_StepButton, c_StepFontSize);
        // step is captured by copy, because the caller's lambda is a temporary that is gone once
        // the call to Stepper is over. Minus passes -1 and plus passes 1.
        button.ClickActions().Add([step, steps] { step(steps); });
    }
    return *ui_content::MakeLabel(scene, row, "Value", {"", ""}, c_FontSize, {c_ValueX, 0, -2}, c_ValueSize)
                .GetComponent<platform::Text>();
}

}  // namespace

// view and raycaster go to the controller by address, so both must outlive its use of them. The
// returned pointers own nothing; the objects are made through the scene.
MenuPanel BuildMenuPanel(Scene& scene, const platform::Transform& view, platform::GazeRaycaster& raycaster) {
    Scene::BuildScope build(scene);
    MenuPanel out;
    SceneObject& root = scene.CreateObject("Menu");
    out.root = &root;
    SceneObject& panel =
        ui_content::MakePanel(scene, "MenuPanel", c_PanelSize, {0, 0, 0}, &root.GetTransform());
    // 760 by 820 units become 0.456 by 0.492 m. The children keep plain panel units because the
    // scale is applied to their parent.
    panel.GetTransform().SetLocalScale({c_PanelScale, c_PanelScale, c_PanelScale});
    // Shown and hidden at once: no fade runs while game time stands still.
    panel.GetComponent<platform::CanvasGroup>()->SetAlpha(1);
    panel.AddComponent<platform::Canvas>().SetOverWorld(true);
    out.panel = &panel;

    auto& controller = root.AddComponent<MenuController>();
    out.controller = &controller;
    controller.SetPlacement(c_Distance, c_Drop);
    MenuController::References r;
    r.panel = &panel;
    r.view = &view;
    r.raycaster = &raycaster;

    ui_content::MakeLabel(scene, panel, "Heading", c_Heading, 52, {0, c_HeadingY, -2}, {700, 70});
    ui_content::MakeGazeButton(scene, panel, "Resume", c_Resume, {-c_WideButtonX, c_TopRowY, -10},
                               c_WideButton)
        .ClickActions()
        .Add<&MenuController::OnClickResume>(&controller);
    ui_content::MakeGazeButton(scene, panel, "Recentre", c_Recentre, {c_WideButtonX, c_TopRowY, -10},
                               c_WideButton)
        .ClickActions()
        .Add<&MenuController::OnClickRecentre>(&controller);

    // The steppers reach the controller through a reference that a destroyed
    // controller empties.
    const platform::Ref<MenuController> menu(&controller);
    SceneObject& sensitivity = SettingRow(scene, panel, "Sensitivity", c_Sensitivity, c_SettingY[0]);
    r.sensitivityValue = &Stepper(scene, sensitivity, [menu](int steps) {
        if (MenuController* c = menu.Get()) c->OnClickSensitivity(steps);
    });

    SceneObject& invert = SettingRow(scene, panel, "Invert", c_Invert, c_SettingY[1]);
    // c_Off is just the label the button is built with. Its text is fetched below from the
    // button's first child, so this depends on MakeGazeButton creating the label first.
    UIInteractiveItem& toggle = ui_content::MakeGazeButton(scene, invert, "Toggle", c_Off, {c_ValueX, 0, -10},
                                                           c_ToggleButton, c_FontSize);
    toggle.ClickActions().Add<&MenuController::OnClickInvert>(&controller);
    // The button's own label shows the value.
    r.invertValue =
        toggle.GetObject().GetTransform().Children().front()->GetObject().GetComponent<platform::Text>();

    // Pointers to fields of r, in the order of c_Volumes, so that the loop can store each
    // stepper's text: index 1 fills musicValue, from the row at y -75.
    platform::Text** values[] = {&r.masterValue, &r.musicValue, &r.effectsValue};
    for (std::size_t i = 0; i < c_Volumes.size(); ++i) {
        const VolumeRow& volume = c_Volumes[i];
        SceneObject& row = SettingRow(scene, panel, volume.name, volume.label, c_SettingY[2 + i]);
        const Channel channel = volume.channel;
        *values[i] = &Stepper(scene, row, [menu, channel](int steps) {
            if (MenuController* c = menu.Get()) c->OnClickVolume(channel, steps);
        });
    }

    ui_content::MakeGazeButton(scene, panel, "FullScreen", c_Fullscreen, {-c_WideButtonX, c_BottomRowY, -10},
                               c_WideButton)
        .ClickActions()
        .Add<&MenuController::OnClickFullscreen>(&controller);
    ui_content::MakeGazeButton(scene, panel, "Quit", c_Quit, {c_WideButtonX, c_BottomRowY, -10}, c_WideButton)
        .ClickActions()
        .Add<&MenuController::OnClickQuit>(&controller);

    controller.SetReferences(r);
    panel.SetActive(false);
    return out;
}

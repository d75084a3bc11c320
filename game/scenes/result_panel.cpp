/*
 * Builds the result panel and hands its parts to a ResulutUIController. The slot images and their
 * captions go into two parallel lists of the controller, filled in the same loop, so one index
 * means the same slot in both. The no-drop line and the next button start inactive, and the panel
 * itself is hidden as the last step, when everything is wired.
 */
#include "game/scenes/result_panel.h"
#include "game/audio/result_sounds.h"
#include "game/scenes/mixer_content.h"
#include "game/scenes/sound_bank.h"

#include <string>

#include "game/flow/main_game_manager.h"
#include "game/ui/resulut_ui_controller.h"
#include "game/ui/ui_interactive_item.h"
#include "platform/core/scene.h"
#include "platform/gaze/panel_fader.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

using platform::Scene;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using ui_content::LocalizedLine;

namespace {

constexpr Vector2 c_ResultPanelSize{960, 660};
constexpr float c_SlotSide = 200;
// Slots of 200 every 260 leave a gap of 60. Three of them reach from -360 to 360, inside the
// panel's half width of 480.
constexpr float c_SlotSpacing = 260;
// Before a part is revealed its slot is a dim, half-transparent square.
constexpr platform::Color c_EmptySlotColor{0.25f, 0.25f, 0.3f, 0.5f};

constexpr LocalizedLine c_Title{"FLOOR CLEAR", "フロアクリア"};
constexpr LocalizedLine c_Information{"Blueprint parts found on this floor",
                                      "このフロアで見つけた設計図パーツ"};
constexpr LocalizedLine c_NoDrop{"No blueprint parts this time.", "今回は設計図パーツが見つからなかった。"};
constexpr LocalizedLine c_NextLabel{"NEXT", "次へ"};

}  // namespace

ResultPanel BuildResultPanel(Scene& scene, const Vector3& position, platform::Transform* parent) {
    Scene::BuildScope build(scene);
    SceneObject& panel = ui_content::MakePanel(scene, "ResultPanel", c_ResultPanelSize, position, parent);
    auto& controller = panel.AddComponent<ResulutUIController>();
    controller.SetPanelFader(panel.GetComponent<platform::PanelFader>());

    SceneObject& title = ui_content::MakeLabel(scene, panel, "Title", c_Title, 64, {0, 250, -2}, {880, 100});
    controller.SetTitleText(title.GetComponent<platform::Text>());
    SceneObject& information =
        ui_content::MakeLabel(scene, panel, "Information", c_Information, 34, {0, 160, -2}, {880, 60});
    controller.SetInformationText(information.GetComponent<platform::Text>());

    for (int i = 0; i < MainGameManager::c_MaxDropWeaponPartsCount; ++i) {
        SceneObject& slot = scene.CreateObject("Slot" + std::to_string(i + 1), panel);
        auto& rect = slot.AddComponent<platform::RectTransform>();
        // Subtracting 1 puts index 1 in the middle: indices 0, 1 and 2 land at x -260, 0 and 260.
        // The row is centred only for three slots, so another c_MaxDropWeaponPartsCount needs
        // another offset.
        rect.SetLocalPosition({(static_cast<float>(i) - 1) * c_SlotSpacing, 0, -2});
        rect.SetSizeDelta({c_SlotSide, c_SlotSide});
        slot.AddComponent<platform::Image>().SetColor(c_EmptySlotColor);
        controller.DropImageList().push_back(slot.GetComponent<platform::Image>());
        // The part's weapon and grade under its picture, once it is revealed.
        SceneObject& caption = scene.CreateObject("Caption", slot);
        // Relative to the slot this is y -150: 100 down to the slot's lower edge and 50 more. With
        // a height of 90 the caption's top is at -105, 5 under the picture.
        caption.AddComponent<platform::RectTransform>().SetLocalPosition({0, -c_SlotSide * 0.5f - 50, -1});
        caption.GetComponent<platform::RectTransform>()->SetSizeDelta({c_SlotSpacing - 10, 90});
        auto& text = caption.AddComponent<platform::Text>();
        text.SetFontSize(30);
        controller.DropTextList().push_back(&text);
    }

    // Sits at y -150 like the captions, so it would overlap them if shown while they hold text.
    SceneObject& noDrop = ui_content::MakeLabel(scene, panel, "NoDrop", c_NoDrop, 40, {0, -150, -2}, {880, 80});
    noDrop.SetActive(false);
    controller.SetNoDropText(&noDrop);

    UIInteractiveItem& next = ui_content::MakeGazeButton(scene, panel, "Next", c_NextLabel, {0, -250, -10});
    next.ClickActions().Add<&ResulutUIController::OnClickNextButton>(&controller);
    next.GetObject().SetActive(false);
    controller.SetNextButton(&next.GetObject());

    // GroupIn looks the mixer up at this moment, so a MixerContent must already be in the scene;
    // without one the group passed is null.
    panel.AddComponent<ResultSounds>().Set(controller, SoundBank::Get().PartFound(),
                                           MixerContent::GroupIn(scene, MixerContent::Group::SE));

    panel.SetActive(false);
    return {&panel, &controller};
}

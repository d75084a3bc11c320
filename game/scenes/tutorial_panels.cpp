/*
 * Builds gaze-operated canvases in the scene from a few shared pieces: a panel root, a label and a
 * button. BuildPanel joins them into a slide show, hands the slide images, the fader and the
 * button objects to a TutorialCanvasController, and binds the clicks to it, so after building,
 * control runs from a button's click actions into the controller. The BuildTutorialPanel overloads
 * differ only in the callback that writes a slide's text. The sprites are made once and shared by
 * all panels and buttons.
 */
#include "game/scenes/tutorial_panels.h"
#include "game/audio/gaze_sounds.h"
#include "game/scenes/mixer_content.h"
#include "game/scenes/sound_bank.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "game/ui/tutorial_canvas_controller.h"
#include "game/ui/ui_device_text.h"
#include "game/ui/ui_interactive_item.h"
#include "game/ui/ui_localize_text.h"
#include "platform/core/scene.h"
#include "platform/gaze/gaze_target.h"
#include "platform/gaze/panel_fader.h"
#include "platform/physics/box_collider.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text.h"

using platform::Color;
using platform::Scene;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;
using ui_content::LocalizedLine;

namespace {

constexpr Vector2 c_TutorialPanelSize{960, 660};
constexpr Vector2 c_SlideSize{880, 400};
// The rows are laid out by hand around the panel's centre, whose half height is 330. The heading
// covers y 240 to 310, the slide -180 to 220, and the buttons, 90 high, -295 to -205. That leaves
// gaps of 20 and 25 between them, so a change to one height or position means checking its
// neighbours.
constexpr float c_ButtonRowY = -250;
constexpr int c_SlideFontSize = 36;
constexpr int c_SlideJpFontSize = 32;

// A plain square picture in one colour; images tint it.
platform::SpriteHandle SolidSprite(std::string name, platform::Rgba8 colour) {
    // A single colour looks the same at any stretch, so sixteen pixels are enough for a panel of
    // any size.
    constexpr int c_Side = 4;
    return std::make_shared<const platform::Sprite>(std::move(name), c_Side, c_Side,
                                                    std::vector<platform::Rgba8>(c_Side * c_Side, colour));
}

// Made on the first call and then shared, since a function's static is initialised once. The alpha
// of 235 out of 255 makes the panel about 92 % opaque, while the slide sprite below is fully so.
const platform::SpriteHandle& PanelSprite() {
    static const platform::SpriteHandle sprite = SolidSprite("UIPanel", {14, 18, 26, 235});
    return sprite;
}
const platform::SpriteHandle& SlideSprite() {
    static const platform::SpriteHandle sprite = SolidSprite("UISlide", {32, 40, 56, 255});
    return sprite;
}

constexpr LocalizedLine c_PrevLabel{"BACK", "戻る"};
constexpr LocalizedLine c_NextLabel{"NEXT", "次へ"};
constexpr LocalizedLine c_FinishLabel{"FINISH", "完了"};

constexpr LocalizedLine c_TitleHeading{"WELCOME", "ようこそ"};
constexpr LocalizedLine c_LobyHeading{"THE LOBBY", "ロビー"};
constexpr LocalizedLine c_BattleHeading{"BATTLE", "バトル"};

}  // namespace

namespace ui_content {

const platform::SpriteHandle& ButtonSprite() {
    // The lambda is called on the spot to fill the static, so the pixels are computed on the first
    // call only.
    static const platform::SpriteHandle sprite = [] {
        constexpr int c_Width = 32, c_Height = 12;
        // Grey levels of the face, its lit top edge, and its shaded bottom
        // edge and sides; equal channels keep the picture without a hue.
        constexpr std::uint8_t c_Face = 226, c_Top = 246, c_Shade = 176;
        std::vector<platform::Rgba8> pixels;
        pixels.reserve(c_Width * c_Height);
        for (int y = 0; y < c_Height; ++y)
            for (int x = 0; x < c_Width; ++x) {
                // The top row is tested first, so its corners take the light level and not the
                // side shade: (0, 0) gives 246, (0, 1) gives 176, (5, 5) gives 226 and (0, 11)
                // gives 176. Pixels are appended row by row, with x running fastest.
                const std::uint8_t v = y == 0                                            ? c_Top
                                       : y == c_Height - 1 || x == 0 || x == c_Width - 1 ? c_Shade
                                                                                         : c_Face;
                pixels.push_back({v, v, v, 255});
            }
        return std::make_shared<const platform::Sprite>("Button", c_Width, c_Height, std::move(pixels));
    }();
    return sprite;
}

SceneObject& MakePanel(Scene& scene, std::string name, Vector2 size, const Vector3& position,
                       platform::Transform* parent) {
    SceneObject& panel = scene.CreateObject(std::move(name), parent);
    panel.GetTransform().SetPosition(position);
    // This scale is local, so a parent with a scale of its own would change the size of the
    // panel's millimetre units.
    panel.GetTransform().SetLocalScale({c_PanelScale, c_PanelScale, c_PanelScale});
    panel.AddComponent<platform::RectTransform>().SetSizeDelta(size);
    panel.AddComponent<platform::Image>().SetSprite(PanelSprite());
    panel.AddComponent<platform::CanvasGroup>().SetAlpha(0);
    panel.AddComponent<platform::PanelFader>();
    auto& collider = panel.AddComponent<platform::BoxCollider>();
    collider.SetSize({size.x, size.y, 10});
    // Pushes the 10-deep box behind the panel's face, to z 0 to 10, as +z points away from the
    // viewer. Buttons stand at z -10, ahead of it, so the gaze ray meets a button before the
    // panel; a box reaching forward could swallow the hit.
    collider.SetCenter({0, 0, 5});
    return panel;
}

SceneObject& MakeLabel(Scene& scene, SceneObject& parent, std::string name, LocalizedLine line, int fontSize,
                       Vector3 localPosition, Vector2 size) {
    SceneObject& label = scene.CreateObject(std::move(name), parent);
    auto& rect = label.AddComponent<platform::RectTransform>();
    rect.SetLocalPosition(localPosition);
    rect.SetSizeDelta(size);
    auto& text = label.AddComponent<platform::Text>();
    // The line holds only string views, so both texts are copied into strings here and the
    // caller's views need not outlive the call.
    text.SetText(std::string(line.english));
    text.SetFontSize(fontSize);
    // Japanese runs longer per character; a slightly smaller size keeps it inside the box.
    const int jpFontSize = fontSize > 34 ? fontSize - 4 : 0;
    // A heading of 44 gets a Japanese size of 40 and a slide text of 36 gets 32, while the default
    // button size of 34 is not above the limit and passes 0 instead of a reduced size.
    label.AddComponent<UILocalizeText>(std::string(line.japanese), jpFontSize);
    return label;
}

UIInteractiveItem& MakeGazeButton(Scene& scene, SceneObject& parent, std::string name, LocalizedLine label,
                                  Vector3 localPosition, Vector2 size, int fontSize) {
    SceneObject& button = scene.CreateObject(std::move(name), parent);
    auto& rect = button.AddComponent<platform::RectTransform>();
    rect.SetLocalPosition(localPosition);
    rect.SetSizeDelta(size);
    button.AddComponent<platform::Image>().SetSprite(ButtonSprite());
    button.AddComponent<platform::BoxCollider>().SetSize({size.x, size.y, 10});
    button.AddComponent<platform::GazeTarget>();
    auto& item = button.AddComponent<UIInteractiveItem>();
    button.AddComponent<GazeSounds>().Set(SoundBank::Get().GazeHover(), SoundBank::Get().GazePress(),
                                          MixerContent::GroupIn(scene, MixerContent::Group::SE));
    // The label lies one unit nearer the viewer than the button's face, so the two do not share a
    // plane. MakeLabel sets no colour and does add a Text, so the pointer used here is not null.
    MakeLabel(scene, button, "Label", label, fontSize, {0, 0, -1}, size)
        .GetComponent<platform::Text>()
        ->SetColor(c_ButtonLabel);
    return item;
}

}  // namespace ui_content

namespace {

// The panel with one slide per text that `writeSlide` puts on the slide's
// label ("SlideN/Text").
template <class Slides, class WriteSlide>
TutorialCanvasController& BuildPanel(Scene& scene, std::string name, LocalizedLine heading,
                                     const Slides& slides, const Vector3& position,
                                     platform::Transform* parent, WriteSlide writeSlide) {
    // The scope needs a name: it then lasts until the function returns and spans all the objects
    // made below, where an unnamed temporary would end on this line.
    Scene::BuildScope build(scene);
    SceneObject& panel = ui_content::MakePanel(scene, std::move(name), c_TutorialPanelSize, position, parent);
    auto& controller = panel.AddComponent<TutorialCanvasController>();
    controller.SetFader(panel.GetComponent<platform::PanelFader>());

    ui_content::MakeLabel(scene, panel, "Heading", heading, 44, {0, 275, -2}, {880, 70});

    // Names count from 1 but the controller's list counts from 0, so "Slide1" is entry 0. List
    // order is the order of the texts.
    int number = 1;
    for (const auto& text : slides) {
        SceneObject& slide = scene.CreateObject("Slide" + std::to_string(number++), panel);
        auto& rect = slide.AddComponent<platform::RectTransform>();
        rect.SetLocalPosition({0, 20, -2});
        rect.SetSizeDelta(c_SlideSize);
        auto& image = slide.AddComponent<platform::Image>();
        image.SetSprite(SlideSprite());
        // The image's colour multiplies its sprite, so a clear colour hides the opaque slide
        // picture until something raises it.
        image.SetColor(Color::Clear());
        writeSlide(slide, text);
        slide.SetActive(false);
        controller.TutorialImageList().push_back(&image);
    }

    UIInteractiveItem& prev =
        ui_content::MakeGazeButton(scene, panel, "Prev", c_PrevLabel, {-330, c_ButtonRowY, -10});
    prev.ClickActions().Add<&TutorialCanvasController::OnClickPrev>(&controller);
    UIInteractiveItem& next =
        ui_content::MakeGazeButton(scene, panel, "Next", c_NextLabel, {330, c_ButtonRowY, -10});
    next.ClickActions().Add<&TutorialCanvasController::OnClickNext>(&controller);
    // Finish takes Next's place on the last slide.
    UIInteractiveItem& finish =
        ui_content::MakeGazeButton(scene, panel, "Finish", c_FinishLabel, {330, c_ButtonRowY, -10});
    finish.ClickActions().Add<&TutorialCanvasController::OnClickFinish>(&controller);
    // Next and Finish occupy the same spot, x 330 on the button row, so only one may be active at
    // a time or their colliders would coincide. The controller therefore gets the button objects,
    // which can be switched on and off.
    controller.SetButtons(&prev.GetObject(), &next.GetObject(), &finish.GetObject());
    // A new panel is hidden twice, by this flag and by the alpha of 0 from MakePanel, so showing
    // it means undoing both.
    panel.SetActive(false);
    return controller;
}

// A slide's label, its Japanese form a little smaller.
SceneObject& SlideLabel(Scene& scene, SceneObject& slide, LocalizedLine line) {
    // The text box is 820 by 360, which leaves a margin of 30 at each side of the slide and 20
    // above and below.
    SceneObject& label = ui_content::MakeLabel(scene, slide, "Text", line, c_SlideFontSize, {0, 0, -1},
                                               {c_SlideSize.x - 60, c_SlideSize.y - 40});
    // MakeLabel already derives 36 - 4 = 32, the same figure. Setting it outright ties the
    // Japanese size to its own constant, so a new English size does not shift it.
    label.GetComponent<UILocalizeText>()->SetJpFontSize(c_SlideJpFontSize);
    return label;
}

}  // namespace

TutorialCanvasController& BuildTutorialPanel(Scene& scene, std::string name, LocalizedLine heading,
                                             std::span<const LocalizedLine> slides, const Vector3& position,
                                             platform::Transform* parent) {
    return BuildPanel(
        scene, std::move(name), heading, slides, position, parent,
        [&scene](SceneObject& slide, const LocalizedLine& line) { SlideLabel(scene, slide, line); });
}

TutorialCanvasController& BuildTutorialPanel(Scene& scene, std::string name, LocalizedLine heading,
                                             std::span<const tutorial_texts::Slide> slides,
                                             const Vector3& position, platform::Transform* parent) {
    // The label opens with the English text of the first device entry, and UIDeviceText is then
    // given the whole slide with both languages for each device. It goes on last, onto a label
    // that already has its Text and UILocalizeText.
    return BuildPanel(
        scene, std::move(name), heading, slides, position, parent,
        [&scene](SceneObject& slide, const tutorial_texts::Slide& lines) {
            // The text follows the device in use; the Japanese size stays.
            SlideLabel(scene, slide, {lines.front().english, ""}).AddComponent<UIDeviceText>(lines);
        });
}

TutorialPanels BuildTutorialPanels(Scene& scene, const Vector3& position, platform::Transform* parent) {
    // The three panels share one position and would overlap if two were active together. The
    // struct holds plain pointers to controllers that live on objects in the scene, so it owns
    // nothing and must not be used after those objects are gone.
    TutorialPanels panels;
    panels.titleTutorial = &BuildTutorialPanel(scene, "TitleTutorial", c_TitleHeading,
                                               tutorial_texts::Title(), position, parent);
    panels.lobyTutorial =
        &BuildTutorialPanel(scene, "LobyTutorial", c_LobyHeading, tutorial_texts::Loby(), position, parent);
    panels.battleTutorial = &BuildTutorialPanel(scene, "BattleTutorial", c_BattleHeading,
                                                tutorial_texts::Battle(), position, parent);
    return panels;
}

#include "game/scenes/tutorial_panels.h"
#include "game/audio/gaze_sounds.h"
#include "game/scenes/mixer_content.h"
#include "game/scenes/sound_bank.h"

#include <memory>
#include <vector>

#include "game/ui/tutorial_canvas_controller.h"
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
constexpr Vector2 c_ButtonSize{240, 90};
constexpr float c_ButtonRowY = -250;
constexpr int c_SlideFontSize = 36;
constexpr int c_SlideJpFontSize = 32;

// A plain square picture in one colour; images tint it.
platform::SpriteHandle SolidSprite(std::string name, platform::Rgba8 colour) {
    constexpr int c_Side = 4;
    return std::make_shared<const platform::Sprite>(std::move(name), c_Side, c_Side,
                                                    std::vector<platform::Rgba8>(c_Side * c_Side, colour));
}

const platform::SpriteHandle& PanelSprite() {
    static const platform::SpriteHandle sprite = SolidSprite("UIPanel", {14, 18, 26, 235});
    return sprite;
}
const platform::SpriteHandle& SlideSprite() {
    static const platform::SpriteHandle sprite = SolidSprite("UISlide", {32, 40, 56, 255});
    return sprite;
}
const platform::SpriteHandle& ButtonSprite() {
    static const platform::SpriteHandle sprite = SolidSprite("UIButton", {70, 86, 110, 255});
    return sprite;
}

constexpr LocalizedLine c_PrevLabel{"BACK", "戻る"};
constexpr LocalizedLine c_NextLabel{"NEXT", "次へ"};
constexpr LocalizedLine c_FinishLabel{"FINISH", "完了"};

constexpr LocalizedLine c_TitleHeading{"WELCOME", "ようこそ"};
constexpr LocalizedLine c_TitleSlides[] = {
    {"Welcome to Elevator Siege! You are trapped in an elevator in a building overrun by enemies. "
     "Fight your way through floor after floor.",
     "エレベーター・シージへようこそ！敵に占拠されたビルのエレベーターから、フロアを一つずつ戦い抜こう。"},
    {"Aim with your gaze: the ray from your head, or from your remote when you hold one, picks what you "
     "look at. The reticle marks the spot.",
     "視線で狙う：頭から、リモコンを持っていればリモコンから出るレイが、見ている物を選ぶ。レティクルがその位"
     "置を示す。"},
    {"Press the touchpad to select the button you are looking at.",
     "見ているボタンを選ぶには、タッチパッドを押す。"},
    {"Choose a floor: look at a floor button in the elevator and press. Clearing your highest floor "
     "unlocks the next one. LB takes you to the lobby.",
     "フロアを選ぶ：エレベーターの階ボタンを見てタッチパッドを押す。一番上の階をクリアすると次の階が解放され"
     "る。LBはロビー行き。"},
};

constexpr LocalizedLine c_LobyHeading{"THE LOBBY", "ロビー"};
constexpr LocalizedLine c_LobySlides[] = {
    {"This is the lobby. Your weapons stand on the displays around you.",
     "ここはロビー。周りの展示台に武器が並んでいる。"},
    {"Clearing a floor can drop blueprint parts. Every grade of a weapon needs its four parts.",
     "フロアをクリアすると設計図パーツが手に入ることがある。武器のグレードごとに4つのパーツが必要。"},
    {"Look at a weapon display and press to open its window: grade, statistics and the parts you hold.",
     "武器の展示台を見てタッチパッドを押すと、グレード・性能・集めたパーツが見られるウィンドウが開く。"},
    {"With all four parts, press Create to build a new weapon, or Upgrade to raise its grade, up to 5.",
     "4つのパーツが揃ったら「作成」で新しい武器を作り、「強化」でグレードを上げる（最大5）。"},
    {"Equip a weapon as your Main or Sub weapon. Then choose a floor button: the elevator goes straight "
     "to that floor.",
     "武器をメインかサブに装備しよう。階ボタンを選ぶと、エレベーターはその階へ直行する。"},
};

constexpr LocalizedLine c_BattleHeading{"BATTLE", "バトル"};
constexpr LocalizedLine c_BattleSlides[] = {
    {"Hold the touchpad to fire at what you are looking at.",
     "タッチパッドを押し続けると、見ている所を撃つ。"},
    {"Swipe left or right to swap your main and sub weapon.",
     "左右にスワイプすると、メインとサブの武器を持ち替える。"},
    {"Swipe up or down to reload.", "上下にスワイプするとリロード。"},
    {"Head shots deal double damage.", "頭を撃つとダメージ2倍。"},
    {"Enemies come in through the doors and strike when they reach you. Defeat them all to clear the "
     "floor.",
     "敵はドアから入ってきて、近づくと攻撃してくる。全て倒せばフロアクリア。"},
};

}  // namespace

namespace ui_content {

SceneObject& MakePanel(Scene& scene, std::string name, Vector2 size, const Vector3& position,
                       platform::Transform* parent) {
    SceneObject& panel = scene.CreateObject(std::move(name), parent);
    panel.GetTransform().SetPosition(position);
    panel.GetTransform().SetLocalScale({c_PanelScale, c_PanelScale, c_PanelScale});
    panel.AddComponent<platform::RectTransform>().SetSizeDelta(size);
    panel.AddComponent<platform::Image>().SetSprite(PanelSprite());
    panel.AddComponent<platform::CanvasGroup>().SetAlpha(0);
    panel.AddComponent<platform::PanelFader>();
    auto& collider = panel.AddComponent<platform::BoxCollider>();
    collider.SetSize({size.x, size.y, 10});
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
    text.SetText(std::string(line.english));
    text.SetFontSize(fontSize);
    // Japanese runs longer per character; a slightly smaller size keeps it inside the box.
    const int jpFontSize = fontSize > 34 ? fontSize - 4 : 0;
    label.AddComponent<UILocalizeText>(std::string(line.japanese), jpFontSize);
    return label;
}

UIInteractiveItem& MakeGazeButton(Scene& scene, SceneObject& parent, std::string name, LocalizedLine label,
                                  Vector3 localPosition) {
    SceneObject& button = scene.CreateObject(std::move(name), parent);
    auto& rect = button.AddComponent<platform::RectTransform>();
    rect.SetLocalPosition(localPosition);
    rect.SetSizeDelta(c_ButtonSize);
    button.AddComponent<platform::Image>().SetSprite(ButtonSprite());
    button.AddComponent<platform::BoxCollider>().SetSize({c_ButtonSize.x, c_ButtonSize.y, 10});
    button.AddComponent<platform::GazeTarget>();
    auto& item = button.AddComponent<UIInteractiveItem>();
    button.AddComponent<GazeSounds>().Set(SoundBank::Get().GazeHover(), SoundBank::Get().GazePress(),
                                          MixerContent::GroupIn(scene, MixerContent::Group::SE));
    MakeLabel(scene, button, "Label", label, 34, {0, 0, -1}, c_ButtonSize);
    return item;
}

}  // namespace ui_content

TutorialCanvasController& BuildTutorialPanel(Scene& scene, std::string name, LocalizedLine heading,
                                             std::span<const LocalizedLine> slides, const Vector3& position,
                                             platform::Transform* parent) {
    Scene::BuildScope build(scene);
    SceneObject& panel = ui_content::MakePanel(scene, std::move(name), c_TutorialPanelSize, position, parent);
    auto& controller = panel.AddComponent<TutorialCanvasController>();
    controller.SetFader(panel.GetComponent<platform::PanelFader>());

    ui_content::MakeLabel(scene, panel, "Heading", heading, 44, {0, 275, -2}, {880, 70});

    int number = 1;
    for (const LocalizedLine& line : slides) {
        SceneObject& slide = scene.CreateObject("Slide" + std::to_string(number++), panel);
        auto& rect = slide.AddComponent<platform::RectTransform>();
        rect.SetLocalPosition({0, 20, -2});
        rect.SetSizeDelta(c_SlideSize);
        auto& image = slide.AddComponent<platform::Image>();
        image.SetSprite(SlideSprite());
        image.SetColor(Color::Clear());
        MakeLabel(scene, slide, "Text", line, c_SlideFontSize, {0, 0, -1},
                  {c_SlideSize.x - 60, c_SlideSize.y - 40})
            .GetComponent<UILocalizeText>()
            ->SetJpFontSize(c_SlideJpFontSize);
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
    controller.SetButtons(&prev.GetObject(), &next.GetObject(), &finish.GetObject());
    panel.SetActive(false);
    return controller;
}

TutorialPanels BuildTutorialPanels(Scene& scene, const Vector3& position, platform::Transform* parent) {
    TutorialPanels panels;
    panels.titleTutorial =
        &BuildTutorialPanel(scene, "TitleTutorial", c_TitleHeading, c_TitleSlides, position, parent);
    panels.lobyTutorial =
        &BuildTutorialPanel(scene, "LobyTutorial", c_LobyHeading, c_LobySlides, position, parent);
    panels.battleTutorial =
        &BuildTutorialPanel(scene, "BattleTutorial", c_BattleHeading, c_BattleSlides, position, parent);
    return panels;
}

/*
 * Assembles the title scene in a single pass: Build places the rig with its camera, the backdrop,
 * two text panels, the manager and the sound. MakePanel leaves each panel at alpha 0 and returns
 * its fader, and Build hands both faders to StartSceneManager, which drives them from then on.
 * Objects are made before whatever takes their address, so the order inside Build matters for the
 * head, the faders, the mixer and the music player.
 */
#include "game/scenes/title_scene.h"

#include "game/audio/music_director.h"
#include "game/flow/start_scene_manager.h"
#include "game/scenes/mixer_content.h"
#include "game/scenes/music_content.h"
#include "game/scenes/scene_look.h"
#include "game/scenes/scene_models.h"
#include "game/ui/ui_localize_text.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/scene.h"
#include "platform/device/tracking_space.h"
#include "platform/gaze/panel_fader.h"
#include "platform/render/light.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text.h"

using platform::Scene;
using platform::SceneObject;
using platform::Vector3;

namespace {

using platform::Color;

constexpr Color c_TitleColor{1.0f, 0.62f, 0.18f, 1};

// The stage behind the title (its model): a pair of closed elevator doors in
// their frame, the floor indicator above them, lit from above by one warm spot.
constexpr Vector3 c_StageAt{0, 0, 2.0f};
// The indicator's lit arrow: the car on its way up to the player.
constexpr Color c_IndicatorLight{1.0f, 0.22f, 0.08f, 1};
constexpr Vector3 c_IndicatorFace{0, 2.55f, 3.475f};

void BuildBackdrop(Scene& scene) {
    SceneObject& stage = scene.CreateObject("Backdrop");
    scene_models::CastNoShadows(scene_models::Show(scene, stage, scene_models::c_Stage, c_StageAt));
    SceneObject& arrow = scene.CreateObject("IndicatorArrow", stage);
    arrow.GetTransform().SetLocalPosition(c_IndicatorFace);
    // Shrinks canvas units to a thousandth, so the 340 by 130 rectangle below covers 0.34 by 0.13
    // in the stage's units.
    arrow.GetTransform().SetLocalScale({0.001f, 0.001f, 0.001f});
    arrow.AddComponent<platform::RectTransform>().SetSizeDelta({340, 130});
    auto& glyph = arrow.AddComponent<platform::Text>();
    glyph.SetFontSize(100);
    glyph.SetColor(c_IndicatorLight);
    glyph.SetText("\u25B2");
    SceneObject& lamp = scene.CreateObject("Lamp", stage);
    lamp.GetTransform().SetLocalPosition({0, 3.6f, 2.2f});
    // The aim is taken from where the lamp stands, so the position has to be set before this call.
    lamp.GetTransform().LookAt({0, 1.0f, 3.5f});
    auto& light = lamp.AddComponent<platform::Light>(platform::Light::Type::Spot);
    light.SetColor({1.0f, 0.85f, 0.65f});
    light.SetIntensity(3.0f);
    light.SetRange(8.0f);
    light.SetSpotAngle(55.0f);
}

// A world-space panel 2 m in front of the eye, hidden until its fader shows it.
platform::PanelFader& MakePanel(Scene& scene, const char* name, const char* english, const char* japanese,
                                int fontSize, platform::Color color = platform::Color::White()) {
    SceneObject& panel = scene.CreateObject(name);
    // The height matches the 1.6 that Build gives the rig, which stands at z 0, so the panel sits
    // straight ahead. If one moves, the other has to follow.
    panel.GetTransform().SetPosition({0, 1.6f, 2.0f});
    panel.AddComponent<platform::CanvasGroup>().SetAlpha(0);
    auto& fader = panel.AddComponent<platform::PanelFader>();
    fader.SetFadeDuration(TitleScene::c_FadeSeconds);
    SceneObject& label = scene.CreateObject("Text", panel);
    label.AddComponent<platform::RectTransform>().SetSizeDelta({1800, 300});
    // The scale sits on the label and not on the panel: 1800 by 300 units become 1.8 by 0.3 m, and
    // the title's font size of 130 comes to about 0.13 m.
    label.GetTransform().SetLocalScale({0.001f, 0.001f, 0.001f});
    auto& text = label.AddComponent<platform::Text>();
    text.SetText(english);
    text.SetFontSize(fontSize);
    text.SetColor(color);
    label.AddComponent<UILocalizeText>().SetJpText(japanese);
    return fader;
}

}  // namespace

void TitleScene::Build(Scene& scene) {
    SceneObject& rig = scene.CreateObject("PlayerRig");
    rig.GetTransform().SetPosition({0, 1.6f, 0});
    SceneObject& head = scene.CreateObject("Camera", rig);
    head.AddComponent<platform::AudioListener>();
    rig.AddComponent<platform::TrackingSpace>().SetHead(&head.GetTransform());
    scene_look::AddCamera(head, scene_look::c_Stage);
    scene_look::AddEnvironment(scene, scene_look::c_Stage);
    scene_look::AddScreenshotCapture(scene);

    BuildBackdrop(scene);

    // One string serves as both language forms, so a change of language leaves the logo as it is.
    platform::PanelFader& logo = MakePanel(scene, "Logo", "SIEGE WORKS presents", "SIEGE WORKS presents", 48);
    platform::PanelFader& title =
        MakePanel(scene, "Title", "ELEVATOR SIEGE", "エレベーター・シージ", 130, c_TitleColor);
    scene.CreateObject("StartSceneManager").AddComponent<StartSceneManager>().SetFaders(&logo, &title);

    // The title theme, through a mixer of its own so that the player's volumes apply here too.
    SceneObject& sound = scene.CreateObject("Sound");
    auto& mixer = sound.AddComponent<MixerContent>();
    // The BGM group comes from the mixer added just above, so the mixer has to exist before the
    // player is made.
    auto& music = MusicContent::AddPlayer(sound, &mixer.GetGroup(MixerContent::Group::BGM));
    sound.AddComponent<MusicDirector>().SetTitle(&music);
}

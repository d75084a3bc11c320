#include "game/scenes/title_scene.h"

#include "game/flow/start_scene_manager.h"
#include "game/scenes/scene_look.h"
#include "game/ui/ui_localize_text.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/scene.h"
#include "platform/device/tracking_space.h"
#include "platform/gaze/panel_fader.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/renderer.h"
#include "platform/ui/text.h"

using platform::Scene;
using platform::SceneObject;
using platform::Vector3;

namespace {

// A world-space panel 2 m in front of the eye, hidden until its fader shows it.
platform::PanelFader& MakePanel(Scene& scene, const char* name, const char* english, const char* japanese,
                                int fontSize) {
    SceneObject& panel = scene.CreateObject(name);
    panel.GetTransform().SetPosition({0, 1.6f, 2.0f});
    panel.AddComponent<platform::CanvasGroup>().SetAlpha(0);
    auto& fader = panel.AddComponent<platform::PanelFader>();
    fader.SetFadeDuration(TitleScene::c_FadeSeconds);
    SceneObject& label = scene.CreateObject("Text", panel);
    label.AddComponent<platform::RectTransform>().SetSizeDelta({1200, 200});
    label.GetTransform().SetLocalScale({0.001f, 0.001f, 0.001f});
    auto& text = label.AddComponent<platform::Text>();
    text.SetText(english);
    text.SetFontSize(fontSize);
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

    SceneObject& room = scene.CreateObject("Backdrop");
    room.GetTransform().SetPosition({0, 1.6f, 3.0f});
    room.AddComponent<platform::Renderer>(
        platform::Shape::Quad, Vector3(8, 5, 1),
        std::vector<platform::Material>{{"Backdrop", {0.02f, 0.02f, 0.03f, 1}}});

    platform::PanelFader& logo = MakePanel(scene, "Logo", "SIEGE WORKS presents", "SIEGE WORKS presents", 48);
    platform::PanelFader& title = MakePanel(scene, "Title", "ELEVATOR SIEGE", "エレベーター・シージ", 96);
    scene.CreateObject("StartSceneManager").AddComponent<StartSceneManager>().SetFaders(&logo, &title);
}

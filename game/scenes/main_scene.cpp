/*
 * Puts together the whole main scene: the systems of the run, the player with its reticle and
 * overlays, the elevator, the lobby and the corridors, the guns, the enemy pools and the music.
 * The small helpers each make one group of objects, and MainScene::Build calls them and the layout
 * builders in turn. Objects are linked by plain pointers, so whatever a step hands on has to be
 * built before it. The driver and the music director come last, when the parts they steer or watch
 * exist. No game logic runs here; the components added take over once the scene does.
 */
#include "game/scenes/main_scene.h"

#include <vector>

#include "game/audio/audio_manager.h"
#include "game/audio/music_director.h"
#include "game/floors/level_manager.h"
#include "game/flow/main_game_manager.h"
#include "game/lobby/elevator_controller.h"
#include "game/player/focus_reticle.h"
#include "game/player/player_controller.h"
#include "game/player/player_prefab.h"
#include "game/scenes/corridor_layout.h"
#include "game/scenes/elevator_layout.h"
#include "game/scenes/enemy_prefabs.h"
#include "game/scenes/impact_effects.h"
#include "game/scenes/lobby_layout.h"
#include "game/scenes/menu_panel.h"
#include "game/scenes/mixer_content.h"
#include "game/scenes/music_content.h"
#include "game/scenes/result_panel.h"
#include "game/scenes/scene_look.h"
#include "game/scenes/shown_with_text.h"
#include "game/scenes/sound_bank.h"
#include "game/scenes/tutorial_panels.h"
#include "game/scenes/view_follower.h"
#include "game/scenes/weapon_catalogue.h"
#include "game/scenes/weapon_objects.h"
#include "game/tools/spot_light_controller.h"
#include "game/ui/hit_marker_controller.h"
#include "game/ui/strike_cue_controller.h"
#include "game/weapons/weapon_manager.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene.h"
#include "platform/device/tracking_space.h"
#include "platform/gaze/camera_fader.h"
#include "platform/gaze/gaze_input.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/gaze/instance_pool.h"
#include "platform/gaze/selection_ring.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

using platform::Scene;
using platform::SceneObject;
using platform::Vector3;

namespace {

// The game over's message, in millimetres, 1.2 m from the eye and raised
// above the view's middle so that the reticle stays clear of it.
constexpr platform::Vector2 c_GameOverSize{900, 300};
constexpr int c_GameOverFontSize = 56;
constexpr float c_GameOverDistance = 1.2f;
constexpr float c_GameOverRise = 9.0f;
constexpr float c_GameOverLag = 0.25f;
constexpr platform::Color c_GameOverBackdrop{0.04f, 0.02f, 0.02f, 0.72f};

// Plain pointers into the scene, which creates the objects; the struct owns nothing and is only
// read while the scene is being built.
struct Rig {
    SceneObject* root;
    SceneObject* head;
    SceneObject* rightHand;
    SceneObject* leftHand;
};

// Head and hands are children of the root, and the tracking space is given their transforms.
// Moving the root therefore carries the eye, both hands and everything hung on the head with it.
Rig BuildPlayerRig(Scene& scene) {
    SceneObject& root = scene.CreateObject("PlayerRig");
    // The same 1.6 m eye height as c_Eye in lobby_layout.cpp, from which the weapon window is
    // placed and turned. Change one without the other and the window no longer faces the eye.
    root.GetTransform().SetPosition({0, 1.6f, 0});
    SceneObject& head = scene.CreateObject("Camera", root);
    SceneObject& right = scene.CreateObject("RightHand", root);
    SceneObject& left = scene.CreateObject("LeftHand", root);
    auto& tracking = root.AddComponent<platform::TrackingSpace>();
    tracking.SetHead(&head.GetTransform());
    tracking.SetHands(&right.GetTransform(), &left.GetTransform());
    head.AddComponent<platform::AudioListener>();
    scene_look::AddCamera(head, scene_look::c_Building);
    return {&root, &head, &right, &left};
}

// The hit's and the kill's marks around the reticle, in its units.
void AddHitMarkers(Scene& scene, SceneObject& mark, SceneObject& reticle) {
    HitMarkerController::References r;
    SceneObject& hit = scene.CreateObject("HitMarker", mark);
    r.hitRect = &hit.AddComponent<platform::RectTransform>();
    r.hitRect->SetSizeDelta({HitMarkerController::c_HitSize, HitMarkerController::c_HitSize});
    r.hit = &hit.AddComponent<platform::Image>();
    r.hit->SetSprite(scene_look::HitMarkerSprite());
    // Transparent from the start, so the mark is there but unseen until its colour is changed; the
    // kill's mark below begins the same way.
    r.hit->SetColor(platform::Color::Clear());
    SceneObject& kill = scene.CreateObject("KillMarker", mark);
    kill.AddComponent<platform::RectTransform>().SetSizeDelta({64, 64});
    r.kill = &kill.AddComponent<platform::Image>();
    r.kill->SetSprite(scene_look::HitMarkerSprite());
    r.kill->SetColor(platform::Color::Clear());
    // The marks hang under the reticle's mark and so follow its position and scale, while their
    // controller sits on the reticle object above it.
    reticle.AddComponent<HitMarkerController>().SetReferences(r);
}

// The strike's cue: a canvas of millimetres half a metre in front of the eye,
// carried by the head and drawn over the world.
void AddStrikeCue(Scene& scene, SceneObject& head) {
    SceneObject& canvas = scene.CreateObject("StrikeCue", head);
    canvas.GetTransform().SetLocalPosition({0, 0, 0.5f});
    // One unit is a millimetre: the canvas of 420 is 0.42 m wide and the cue of 120 is 0.12 m,
    // both seen from half a metre.
    canvas.GetTransform().SetLocalScale({0.001f, 0.001f, 0.001f});
    canvas.AddComponent<platform::RectTransform>().SetSizeDelta({420, 420});
    canvas.AddComponent<platform::Canvas>().SetOverWorld(true);
    SceneObject& cue = scene.CreateObject("Cue", canvas);
    cue.AddComponent<platform::RectTransform>().SetSizeDelta({120, 120});
    auto& image = cue.AddComponent<platform::Image>();
    image.SetSprite(scene_look::StrikeCueSprite());
    image.SetColor(platform::Color::Clear());
    canvas.AddComponent<StrikeCueController>().SetCue(&image);
}

}  // namespace

// The order of the steps is that of their needs: the rig before whatever hangs on the head, the
// lobby before the corridors that take its room, the elevator and the pools before the level
// manager's references, and the driver's references after all of these.
void MainScene::Build(Scene& scene) {
    // Systems of the run: input, mixer and sound effects, the weapon catalogue,
    // the floor script runner and the driver.
    SceneObject& systems = scene.CreateObject("GameSystems");
    auto& gazeInput = systems.AddComponent<platform::GazeInput>();
    auto& mixer = systems.AddComponent<MixerContent>();
    auto& audio = systems.AddComponent<AudioManager>();
    // The audio manager gets addresses inside the mixer component, so the mixer is added first and
    // has to live as long as the manager uses them.
    audio.SetAudioMixer(&mixer.Mixer());
    audio.SetSnapshots(&mixer.Normal(), &mixer.Battle(), &mixer.Pinch());
    audio.SetSEList(SoundBank::Get().InterfaceEffectList());
    audio.SetSEOutputGroup(&mixer.GetGroup(MixerContent::Group::SE));
    auto& weapons = WeaponCatalogue::AddWeaponManager(systems);
    auto& levels = systems.AddComponent<LevelManager>();
    // Added early so that later steps can refer to it, but it holds none of its references until
    // SetReferences near the end.
    auto& driver = systems.AddComponent<MainGameManager>();

    // The player: rig, gaze ray, reticle, whole-view fader and the body that
    // enemies strike.
    const Rig rig = BuildPlayerRig(scene);
    auto& fader = rig.head->AddComponent<platform::CameraFader>();
    fader.SetFadeDuration(c_CameraFadeSeconds);
    SceneObject& reticleObject = scene.CreateObject("Reticle");
    SceneObject& mark = scene.CreateObject("ReticleMark", reticleObject);
    mark.AddComponent<platform::RectTransform>().SetSizeDelta({24, 24});
    auto& markImage = mark.AddComponent<platform::Image>();
    markImage.SetSprite(scene_look::ReticleSprite());
    auto& reticle = reticleObject.AddComponent<FocusReticle>();
    reticle.SetMark(&mark);
    reticle.SetImage(&markImage);
    reticle.SetFocusColor({1.0f, 0.55f, 0.1f, 1.0f});
    auto& ring = reticleObject.AddComponent<platform::SelectionRing>();
    AddHitMarkers(scene, mark, reticleObject);
    auto& raycaster = rig.head->AddComponent<platform::GazeRaycaster>();
    raycaster.SetCamera(&rig.head->GetTransform());
    raycaster.SetHands(&rig.rightHand->GetTransform(), &rig.leftHand->GetTransform());
    raycaster.SetReticle(&reticle);
    // Reticle and raycaster point at each other, so this half of the link has to wait until both
    // exist.
    reticle.SetEyeRaycaster(&raycaster);
    AddStrikeCue(scene, *rig.head);
    SceneObject& player = PlayerPrefab::Build(scene);
    // PlayerPrefab::Build has to return the object that carries the PlayerController itself; the
    // pointer goes on unchecked to the driver and the music director.
    auto* playerController = player.GetComponent<PlayerController>();

    SceneObject& spot = scene.CreateObject("SpotLight");
    spot.AddComponent<SpotLightController>().SetGazeRaycaster(&raycaster);
    scene_look::AddHeadLamp(spot);
    platform::RenderSettings& environment = scene_look::AddEnvironment(scene, scene_look::c_Building);
    scene_look::AddScreenshotCapture(scene);

    // The game over's message: over everything in the world (the enemy that
    // struck last may stand right in front of the eye) and kept in sight
    // wherever the player looks.
    SceneObject& gameOver = scene.CreateObject("GameOverText");
    // Millimetres again: the 900 by 300 rectangle becomes 0.9 m by 0.3 m.
    gameOver.GetTransform().SetLocalScale({0.001f, 0.001f, 0.001f});
    gameOver.AddComponent<platform::RectTransform>().SetSizeDelta(c_GameOverSize);
    gameOver.AddComponent<platform::Canvas>().SetOverWorld(true);
    gameOver.AddComponent<ViewFollower>().SetView(&rig.head->GetTransform());
    gameOver.GetComponent<ViewFollower>()->SetPlacement(c_GameOverDistance, c_GameOverRise, c_GameOverLag);
    auto& gameOverText = gameOver.AddComponent<platform::Text>();
    gameOverText.SetFontSize(c_GameOverFontSize);
    gameOverText.SetColor({1.0f, 0.95f, 0.9f, 1.0f});
    // Only the text component is switched off and the object stays active; the driver is given
    // this text below.
    gameOverText.SetEnabled(false);
    // A dark panel behind it while it shows, so it reads over the red of the
    // damage overlay and whatever stands behind.
    gameOver.AddComponent<platform::Image>().SetColor(c_GameOverBackdrop);
    gameOver.AddComponent<ShownWithText>();

    // The elevator, the lobby and the panels.
    const ElevatorLayout::Elevator elevator = ElevatorLayout::Build(scene);
    const LobbyLayout::Loby loby =
        LobbyLayout::Build(scene, {&weapons, &audio, WeaponCatalogue::WeaponCount()});
    const ResultPanel result = BuildResultPanel(scene);
    const TutorialPanels tutorials = BuildTutorialPanels(scene);
    BuildMenuPanel(scene, rig.head->GetTransform(), raycaster);
    // Takes the lobby's room, which Build has returned inactive, along with the environment and
    // the head's camera made earlier.
    CorridorLayout::Build(scene, *loby.room, &environment, rig.head->GetComponent<platform::Camera>());

    // Weapons and their effects.
    const WeaponObjects::GunRig guns =
        WeaponObjects::BuildGunRig(scene, {&rig.head->GetTransform(), rig.rightHand, rig.leftHand, &reticle,
                                           [&driver] { return driver.InBattle(); }});
    ImpactEffects::Build(scene, raycaster);

    // One pool per enemy kind; a floor script's index is the position here.
    SceneObject& enemyPools = scene.CreateObject("EnemyPools");
    std::vector<platform::InstancePool*> pools;
    for (int kind = 0; kind < EnemyPrefabs::c_KindCount; ++kind) {
        // The cast relies on the kinds being numbered from 0 without gaps up to c_KindCount. Kind
        // 0 lands in pools[0], kind 1 in pools[1], so renumbering the kinds also changes which
        // enemy a floor script's index calls up.
        const auto k = static_cast<EnemyPrefabs::Kind>(kind);
        SceneObject& poolObject = scene.CreateObject(std::string(EnemyPrefabs::Name(k)) + "Pool", enemyPools);
        auto& pool = poolObject.AddComponent<platform::InstancePool>();
        pool.SetPrefab(EnemyPrefabs::Prefab(k), c_EnemyPoolPrewarm);
        pools.push_back(&pool);
    }
    // Waits for the loop to end, so that the list handed over holds a pool for every kind.
    levels.SetReferences(elevator.controller, pools);

    MainGameManager::References references;
    references.elevatorController = elevator.controller;
    references.weaponManager = &weapons;
    references.levelManager = &levels;
    references.audioManager = &audio;
    references.weaponList = guns.weaponList;
    references.damageEffectPoolList = guns.damageEffectPoolList;
    references.gazeInput = &gazeInput;
    references.eyeRaycaster = &raycaster;
    references.reticle = &reticle;
    references.selectionRing = &ring;
    references.cameraFade = &fader;
    references.playerController = playerController;
    references.lobyController = loby.controller;
    references.resulutUIController = result.resulutUIController;
    references.gameOverText = &gameOverText;
    references.titleTutorialCanvas = tutorials.titleTutorial;
    references.lobyTutorialCanvas = tutorials.lobyTutorial;
    references.battleTutorialCanvas = tutorials.battleTutorial;
    // Handed over in one go once every field above is set; a new field has to be filled before
    // this call.
    driver.SetReferences(references);

    // The score, chosen from what the run shows.
    auto& music = MusicContent::AddPlayer(systems, &mixer.GetGroup(MixerContent::Group::BGM));
    MusicDirector::References cues;
    cues.music = &music;
    cues.driver = &driver;
    cues.player = playerController;
    cues.levels = &levels;
    // Looks for the source on the same object as the elevator's controller, so the two have to
    // stay together there; moved to a child, the source would not be found by this lookup.
    cues.elevatorSound = elevator.controller->GetObject().GetComponent<platform::AudioSource>();
    systems.AddComponent<MusicDirector>().SetReferences(cues);
}

/*
 * Turns what happens in the running game into trace events, without polling. While a scene is
 * active, handlers are attached to static events, which report for every instance, and to events
 * of the level manager, player and run driver found in that scene. Enemies are followed one by
 * one, from their spawn event until they are returned. Activating a scene first drops the handlers
 * of the one before, and unloading drops them too. The handlers share reused buffers for paths and
 * drop rows, so the contents last only until the next use.
 */
#include "game/observe/game_trace_observer.h"

#include <charconv>
#include <memory>

#include "game/floors/enemy_controller.h"
#include "game/floors/level_manager.h"
#include "game/player/player_controller.h"
#include "game/tools/hmd_screenshot_capture.h"
#include "game/weapons/weapon_controller.h"
#include "game/weapons/weapon_parts.h"
#include "platform/app/trace.h"
#include "platform/app/trace_events.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/music_player.h"
#include "platform/core/scene.h"
#include "platform/gaze/gaze_raycaster.h"

using platform::Trace;

// Each name and its fields, in this order, match an Emit call in a handler below. A change to one
// side has to be made on the other as well.
void GameTraceObserver::DeclareEvents() {
    using platform::TraceEvents;
    TraceEvents::Declare("sfx", {"index"});
    TraceEvents::Declare("sound", {"path", "clip"});
    TraceEvents::Declare("music", {"cue"});
    TraceEvents::Declare("snapshot", {"state", "fade"});
    TraceEvents::Declare("spawn", {"path", "kind", "pos"});
    TraceEvents::Declare("hit", {"path", "part", "damage", "life"});
    TraceEvents::Declare("death", {"path"});
    TraceEvents::Declare("despawn", {"path"});
    TraceEvents::Declare("player", {"hp"});
    TraceEvents::Declare("shot", {"weapon", "remain"});
    TraceEvents::Declare("reload", {"weapon", "remain"});
    TraceEvents::Declare("state", {"state"});
    TraceEvents::Declare("equip", {"main", "sub"});
    TraceEvents::Declare("drop", {"parts"});
    TraceEvents::Declare("door", {"index", "open"});
    TraceEvents::Declare("screenshot", {"path", "width", "height"});
}

GameTraceObserver& GameTraceObserver::Attach(platform::Engine& engine) {
    DeclareEvents();
    // Kept to the end of the process: an engine holds its systems by pointer
    // and may outlive the call that set it up. Observers of engines that are
    // gone have let go of their scene and are never called again.
    static std::vector<std::unique_ptr<GameTraceObserver>> s_Observers;
    // Held through unique_ptr so that growth of the vector moves only the pointers: the observer's
    // address, which the engine and the caller keep, stays the same.
    s_Observers.push_back(std::make_unique<GameTraceObserver>());
    GameTraceObserver& observer = *s_Observers.back();
    engine.AddSystem(observer);
    return observer;
}

// The events hold handlers bound to this object, so they must be removed before it goes.
GameTraceObserver::~GameTraceObserver() {
    Unsubscribe();
}

void GameTraceObserver::OnSceneActivated(platform::Scene& scene) {
    // Two activations without an unload between them would otherwise attach the handlers twice and
    // write each event double. On the first activation this does nothing.
    Unsubscribe();
    Subscribe(scene);
}

void GameTraceObserver::OnSceneUnloading(platform::Scene&) {
    Unsubscribe();
}

// Anything attached here needs its counterpart in Unsubscribe. An object the scene does not have
// is passed over, and its events are then absent from the trace.
void GameTraceObserver::Subscribe(platform::Scene& scene) {
    m_Subscribed = true;
    AudioManager::SEStarted.Subscribe<&GameTraceObserver::OnSEStarted>(this);
    AudioManager::SnapshotChanged.Subscribe<&GameTraceObserver::OnSnapshotChanged>(this);
    platform::AudioSource::Started.Subscribe<&GameTraceObserver::OnSoundStarted>(this);
    platform::MusicPlayer::CueStarted.Subscribe<&GameTraceObserver::OnCueStarted>(this);
    WeaponController::ShotFired.Subscribe<&GameTraceObserver::OnShotFired>(this);
    WeaponController::ReloadStarted.Subscribe<&GameTraceObserver::OnReloadStarted>(this);

    m_LevelManager = scene.FindObjectOfType<LevelManager>();
    if (LevelManager* level = m_LevelManager.Get())
        level->EnemySpawned.Subscribe<&GameTraceObserver::OnEnemySpawned>(this);
    m_Player = scene.FindObjectOfType<PlayerController>();
    if (PlayerController* player = m_Player.Get())
        player->Damaged.Subscribe<&GameTraceObserver::OnPlayerDamaged>(this);
    // No event is taken from the raycaster; it is kept so that PartUnderGaze can query it when an
    // enemy is hit.
    m_Gaze = scene.FindObjectOfType<platform::GazeRaycaster>();
    ElevatorController::DoorCommanded.Subscribe<&GameTraceObserver::OnDoorCommanded>(this);
    Omklo::HmdUtils::HmdScreenshotCapture::Saved.Subscribe<&GameTraceObserver::OnScreenshotSaved>(this);
    m_Driver = scene.FindObjectOfType<MainGameManager>();
    if (MainGameManager* driver = m_Driver.Get()) {
        driver->StateChanged.Subscribe<&GameTraceObserver::OnStateChanged>(this);
        driver->Equipped.Subscribe<&GameTraceObserver::OnEquipped>(this);
        driver->PartsDropped.Subscribe<&GameTraceObserver::OnPartsDropped>(this);
        // The state the run begins in.
        OnStateChanged(driver->State());
    }
}

// Nothing to do per frame, since all recording happens in the event handlers.
void GameTraceObserver::RunFrame(platform::Scene&) {}

void GameTraceObserver::OnStateChanged(MainGameManager::GameState state) {
    static constexpr const char* c_Names[] = {"None",     "SelectLevel", "Playing",
                                              "GameOver", "Result",      "ResultSetting"};
    // The enum's numeric value is the index into c_Names, so the names must stay in the enum's
    // order. A value of 2 is written as "Playing", while -1 or 6 falls outside the table and
    // becomes "None".
    const int index = static_cast<int>(state);
    Trace::Emit("state").Str("state", index >= 0 && index < 6 ? c_Names[index] : "None");
}

void GameTraceObserver::OnEquipped(int mainWeaponID, int subWeaponID) {
    Trace::Emit("equip").Int("main", mainWeaponID).Int("sub", subWeaponID);
}

// Flattens the parts into one list of integers, three per part in the order weapon, grade, type,
// which IntRows is told to split again by its last argument. Two parts give 6 integers and so 2
// rows; an empty drop is still written, with no rows.
void GameTraceObserver::OnPartsDropped(const std::vector<const WeaponParts*>& parts) {
    m_DropRows.clear();
    for (const WeaponParts* part : parts) {
        m_DropRows.push_back(part->weapon_id);
        m_DropRows.push_back(part->grade);
        m_DropRows.push_back(part->type);
    }
    Trace::Emit("drop").IntRows("parts", m_DropRows, 3);
}

void GameTraceObserver::OnScreenshotSaved(const std::string& path, int width, int height) {
    Trace::Emit("screenshot").Str("path", path).Int("width", width).Int("height", height);
}

// The index is the DoorType value: 0 front, 1 back, 2 right, 3 left.
void GameTraceObserver::OnDoorCommanded(ElevatorController&, ElevatorController::DoorType door, bool open) {
    Trace::Emit("door").Int("index", static_cast<int>(door)).Bool("open", open);
}

void GameTraceObserver::Unsubscribe() {
    // Scene changes and the destructor all come through here, often with nothing attached, so the
    // flag makes repeated calls harmless.
    if (!m_Subscribed) return;
    m_Subscribed = false;
    AudioManager::SEStarted.Unsubscribe<&GameTraceObserver::OnSEStarted>(this);
    AudioManager::SnapshotChanged.Unsubscribe<&GameTraceObserver::OnSnapshotChanged>(this);
    platform::AudioSource::Started.Unsubscribe<&GameTraceObserver::OnSoundStarted>(this);
    platform::MusicPlayer::CueStarted.Unsubscribe<&GameTraceObserver::OnCueStarted>(this);
    WeaponController::ShotFired.Unsubscribe<&GameTraceObserver::OnShotFired>(this);
    WeaponController::ReloadStarted.Unsubscribe<&GameTraceObserver::OnReloadStarted>(this);
    // The scene's objects may be gone by now, so each handle is asked again and a null one is
    // skipped.
    if (LevelManager* level = m_LevelManager.Get())
        level->EnemySpawned.Unsubscribe<&GameTraceObserver::OnEnemySpawned>(this);
    if (PlayerController* player = m_Player.Get())
        player->Damaged.Unsubscribe<&GameTraceObserver::OnPlayerDamaged>(this);
    ElevatorController::DoorCommanded.Unsubscribe<&GameTraceObserver::OnDoorCommanded>(this);
    Omklo::HmdUtils::HmdScreenshotCapture::Saved.Unsubscribe<&GameTraceObserver::OnScreenshotSaved>(this);
    if (MainGameManager* driver = m_Driver.Get()) {
        driver->StateChanged.Unsubscribe<&GameTraceObserver::OnStateChanged>(this);
        driver->Equipped.Unsubscribe<&GameTraceObserver::OnEquipped>(this);
        driver->PartsDropped.Unsubscribe<&GameTraceObserver::OnPartsDropped>(this);
    }
    m_LevelManager.Reset();
    m_Player.Reset();
    m_Gaze.Reset();
    m_Driver.Reset();
}

void GameTraceObserver::OnSEStarted(AudioManager&, int index) {
    Trace::Emit("sfx").Int("index", index);
}

void GameTraceObserver::OnSnapshotChanged(AudioManager&, AudioManager::SnapshotState state, float fade) {
    Trace::Emit("snapshot").Str("state", SnapshotStateName(state)).Float("fade", fade);
}

void GameTraceObserver::OnSoundStarted(platform::AudioSource& source) {
    // Leaves before the path is built, which walks the object's parents and would be wasted with
    // tracing off. Handlers that only pass on ready values go without this test.
    if (!Trace::Enabled()) return;
    // A source without a clip is still recorded, with an empty clip name.
    const std::string_view clip =
        source.Clip() ? std::string_view(source.Clip()->Name()) : std::string_view();
    Trace::Emit("sound").Str("path", PathOf(source.GetObject())).Str("clip", clip);
}

void GameTraceObserver::OnCueStarted(platform::MusicPlayer&, std::string_view cue) {
    Trace::Emit("music").Str("cue", cue);
}

void GameTraceObserver::OnEnemySpawned(platform::SceneObject& object, int kind) {
    // Comes before the test for tracing, so an enemy spawned while tracing is off is already
    // followed if tracing is on by the time it is hit.
    if (auto* enemy = object.GetComponent<EnemyController>()) Follow(*enemy);
    if (!Trace::Enabled()) return;
    const platform::Vector3 pos = object.GetTransform().Position();
    Trace::Emit("spawn").Str("path", PathOf(object)).Int("kind", kind).Floats("pos", {pos.x, pos.y, pos.z});
}

// The event does not say which body part was struck, so the part is taken from where the player is
// looking at this moment. If that is not a part of this enemy, the hit is written with "None".
void GameTraceObserver::OnEnemyDamaged(EnemyController& enemy, float damage, float life) {
    if (!Trace::Enabled()) return;
    Trace::Emit("hit")
        .Str("path", PathOf(enemy.GetObject()))
        .Str("part", BodyPartName(PartUnderGaze(enemy)))
        .Float("damage", damage)
        .Float("life", life);
}

void GameTraceObserver::OnEnemyDying(EnemyController& enemy) {
    if (!Trace::Enabled()) return;
    Trace::Emit("death").Str("path", PathOf(enemy.GetObject()));
}

void GameTraceObserver::OnEnemyReturned(EnemyController& enemy) {
    // Also done with tracing off, so that following ends with the enemy's return. It detaches the
    // very handler that is running, so Event has to allow removal while it is being raised.
    Unfollow(enemy);
    if (!Trace::Enabled()) return;
    Trace::Emit("despawn").Str("path", PathOf(enemy.GetObject()));
}

// Records the hit points the player reports at the time of the event; the amount of damage passed
// in is ignored.
void GameTraceObserver::OnPlayerDamaged(PlayerController& player, float) {
    Trace::Emit("player").Float("hp", player.PlayerHp());
}

void GameTraceObserver::OnShotFired(WeaponController& weapon) {
    Trace::Emit("shot").Int("weapon", WeaponID(weapon)).Int("remain", weapon.RemainShootCount());
}

void GameTraceObserver::OnReloadStarted(WeaponController& weapon) {
    Trace::Emit("reload").Int("weapon", WeaponID(weapon)).Int("remain", weapon.RemainShootCount());
}

void GameTraceObserver::Follow(EnemyController& enemy) {
    // A copy taken again without having been returned is followed once.
    Unfollow(enemy);
    enemy.Damaged.Subscribe<&GameTraceObserver::OnEnemyDamaged>(this);
    enemy.Dying.Subscribe<&GameTraceObserver::OnEnemyDying>(this);
    enemy.Returned.Subscribe<&GameTraceObserver::OnEnemyReturned>(this);
}

// Follow calls this for enemies that were never followed too, so Unsubscribe has to accept a
// handler that is not attached.
void GameTraceObserver::Unfollow(EnemyController& enemy) {
    enemy.Damaged.Unsubscribe<&GameTraceObserver::OnEnemyDamaged>(this);
    enemy.Dying.Unsubscribe<&GameTraceObserver::OnEnemyDying>(this);
    enemy.Returned.Unsubscribe<&GameTraceObserver::OnEnemyReturned>(this);
}

BodyColliderController::BodyParts GameTraceObserver::PartUnderGaze(const EnemyController& enemy) const {
    const platform::GazeRaycaster* gaze = m_Gaze.Get();
    if (!gaze) return BodyColliderController::BodyParts::None;
    // The interactible under the gaze comes first; the last hit object is used only when there is
    // none and the raycaster does have a hit.
    const platform::SceneObject* looked = gaze->CurrentInteractible();
    if (!looked && gaze->HasHit()) looked = gaze->LastHit().object;
    const BodyColliderController* part = looked ? looked->GetComponent<BodyColliderController>() : nullptr;
    // With several enemies about, the gaze may rest on a different one from the enemy damaged, and
    // its body part must not be credited to this hit.
    if (!part || part->CurrentEnemyController() != &enemy) return BodyColliderController::BodyParts::None;
    return part->CurrentBodyParts();
}

// Reads the number from the object's name, which must be "Weapon" followed by digits to its very
// end. "Weapon12" gives 12, while "Weapon", "Weapon3b" and a number too large for int all give 0,
// the value that stands for no readable ID.
int GameTraceObserver::WeaponID(const WeaponController& weapon) {
    constexpr std::string_view c_Prefix = "Weapon";
    const std::string_view name = weapon.GetObject().Name();
    if (!name.starts_with(c_Prefix)) return 0;
    int id = 0;
    const char* end = name.data() + name.size();
    const auto [last, error] = std::from_chars(name.data() + c_Prefix.size(), end, id);
    return (error == std::errc() && last == end) ? id : 0;
}

// Returns a reference to m_Path, which the next call overwrites, so a caller must use the text
// before asking for another path.
const std::string& GameTraceObserver::PathOf(const platform::SceneObject& object) {
    // The same text as SceneObject::Path, built in reused buffers.
    m_PathObjects.clear();
    // Collects from the object up to the root; the second loop runs backwards to put the root
    // first. A "Head" under "Enemy" under "Stage" becomes "Stage/Enemy/Head".
    for (const platform::Transform* t = &object.GetTransform(); t; t = t->Parent())
        m_PathObjects.push_back(&t->GetObject());
    m_Path.clear();
    for (auto it = m_PathObjects.rbegin(); it != m_PathObjects.rend(); ++it) {
        if (it != m_PathObjects.rbegin()) m_Path += '/';
        m_Path += (*it)->Name();
    }
    return m_Path;
}

std::string_view GameTraceObserver::BodyPartName(BodyColliderController::BodyParts part) {
    switch (part) {
        case BodyColliderController::BodyParts::None:
            return "None";
        case BodyColliderController::BodyParts::Head:
            return "Head";
        case BodyColliderController::BodyParts::Arm:
            return "Arm";
        case BodyColliderController::BodyParts::Body:
            return "Body";
        case BodyColliderController::BodyParts::Leg:
            return "Leg";
    }
    // Reached only by a value outside the listed parts, which is reported like None.
    return "None";
}

/*
 * Carries one run of the main scene as a chain of coroutines and turns gaze, touch and button
 * input into state that those coroutines poll. The input handlers and button callbacks do little
 * themselves: they set m_SelectLevel, m_SelectNextLevel, m_IsNext or m_IsHandleDown, or act on the
 * equipped weapon. The loops read these fields once per frame and move m_State on, and m_State in
 * turn ends the loops and picks the outcome. Progress passes from one run to the next through the
 * stored settings, read at the start and written as phases finish. SetReferences has to come
 * before the component is enabled and started.
 */
#include "game/flow/main_game_manager.h"

#include <fmt/format.h>

#include <cmath>
#include <string_view>

#include "game/audio/audio_manager.h"
#include "game/floors/body_collider_controller.h"
#include "game/floors/level_manager.h"
#include "game/lobby/elevator_controller.h"
#include "game/lobby/elevator_switch_controller.h"
#include "game/lobby/loby_controller.h"
#include "game/lobby/pickup_weapon_controller.h"
#include "game/player/player_controller.h"
#include "game/player/viewer_controls.h"
#include "game/save/save_data.h"
#include "game/ui/resulut_ui_controller.h"
#include "game/ui/tutorial_canvas_controller.h"
#include "game/weapons/weapon_controller.h"
#include "game/weapons/weapon_manager.h"
#include "game/weapons/weapon_util.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/data/stored_settings.h"
#include "platform/device/system_language.h"
#include "platform/gaze/camera_fader.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/gaze/gaze_reticle.h"
#include "platform/gaze/selection_ring.h"
#include "platform/ui/text.h"

using platform::NextFrame;
using platform::Routine;
using platform::WaitSeconds;

namespace {

struct Tip {
    std::string_view japanese;
    std::string_view english;
};
// GameOverOutcome draws an index with Range(0, 3), so the 3 there and the number of entries here
// have to change together.
constexpr Tip c_Tips[] = {
    {"頭を攻撃するとダメージ2倍", "Double damage when attacking the head"},
    {"ロビーで武器を強化できる", "Weapons can be created or enhanced in the lobby"},
    {"設計図を集めて武器を強化しよう", "Collect blueprints to enhance your weapons"},
};

platform::StoredSettings& Store() {
    return platform::StoredSettings::Get();
}

// True for 1 to 10 with the present maximum. 0 is not a floor: it means "nothing chosen" in the
// selection fields. The lobby's level is compared separately wherever it is allowed.
bool IsFloor(int level) {
    return level >= 1 && level <= LevelManager::c_MaxProgressLevel;
}

}  // namespace

// The per-frame work sits in the routines' loops, which yield with NextFrame, so the component
// needs no update call of its own.
MainGameManager::MainGameManager() {
    SetReceivesUpdate(false);
}

// Keeps plain pointers and copies of the two lists; the driver owns none of these objects. Call it
// before the component is enabled, because OnEnable subscribes to the gaze input it finds at that
// moment and does nothing without one. The order of weaponList matters: a weapon's position there
// corresponds to its ID through WeaponUtil.
void MainGameManager::SetReferences(const References& r) {
    m_ElevatorController = r.elevatorController;
    m_WeaponManager = r.weaponManager;
    m_LevelManager = r.levelManager;
    m_AudioManager = r.audioManager;
    m_WeaponList = r.weaponList;
    m_DamageEffectPoolList = r.damageEffectPoolList;
    m_GazeInput = r.gazeInput;
    m_EyeRaycaster = r.eyeRaycaster;
    m_Reticle = r.reticle;
    m_SelectionRing = r.selectionRing;
    m_CameraFade = r.cameraFade;
    m_PlayerController = r.playerController;
    m_LobyController = r.lobyController;
    m_ResulutUIController = r.resulutUIController;
    m_GameOverText = r.gameOverText;
    m_TitleTutorialCanvas = r.titleTutorialCanvas;
    m_LobyTutorialCanvas = r.lobyTutorialCanvas;
    m_BattleTutorialCanvas = r.battleTutorialCanvas;
}

// ---- input and public operations ------------------------------------------

void MainGameManager::OnEnable() {
    if (!m_GazeInput) return;
    m_GazeInput->OnSwipe.Subscribe<&MainGameManager::HandleSwipe>(this);
    m_GazeInput->OnDown.Subscribe<&MainGameManager::HandleDown>(this);
    m_GazeInput->OnUp.Subscribe<&MainGameManager::HandleUp>(this);
}

// Mirrors OnEnable: a handler subscribed there has to be removed here, from the same gaze input
// object.
void MainGameManager::OnDisable() {
    if (!m_GazeInput) return;
    m_GazeInput->OnSwipe.Unsubscribe<&MainGameManager::HandleSwipe>(this);
    m_GazeInput->OnDown.Unsubscribe<&MainGameManager::HandleDown>(this);
    m_GazeInput->OnUp.Unsubscribe<&MainGameManager::HandleUp>(this);
}

// While game time stands still (the menu is open) the touchpad belongs to
// the menu: a press neither fires nor swaps; letting go always counts.
void MainGameManager::HandleDown() {
    if (platform::Time::IsStopped()) return;
    // A press on the viewer's gun or holster does what a swipe does, and fires nothing.
    if (m_State == GameState::Playing) {
        if (const ViewerControl* control = LookedViewerControl()) {
            if (control->GetAction() == ViewerControl::Action::Reload) {
                Reload();
            } else {
                SwapWeapons();
            }
            return;
        }
    }
    // Stays set until HandleUp, so MainLoopGamePhase calls Fire on each frame of a held press, not
    // once per press.
    m_IsHandleDown = true;
}

// Playing also covers a visit to the lobby, hence the floor test. It is already true while the
// battle tutorial is showing, before the level clock runs.
bool MainGameManager::InBattle() const {
    return m_State == GameState::Playing && IsFloor(m_SelectLevel);
}

// Null when the gaze is on nothing or on an object without a ViewerControl. HandleDown uses it to
// divert a press, and MainLoopGamePhase to hold fire when a held press drifts onto a control.
const ViewerControl* MainGameManager::LookedViewerControl() const {
    platform::SceneObject* looked = GazeObject();
    return looked ? looked->GetComponent<ViewerControl>() : nullptr;
}

void MainGameManager::Reload() {
    if (m_WeaponController) m_WeaponController->Reload();
}

// Passing the sub weapon as main exchanges the two: with 1 and 2 equipped this calls
// ChangeWeapon(2, 1). Without a weapon controller nothing has been equipped yet, so there is
// nothing to swap.
void MainGameManager::SwapWeapons() {
    if (m_WeaponController) ChangeWeapon(m_SubWeaponID, m_MainWeaponID);
}
void MainGameManager::HandleUp() {
    m_IsHandleDown = false;
}

void MainGameManager::HandleSwipe(platform::GazeInput::SwipeDirection direction) {
    using Swipe = platform::GazeInput::SwipeDirection;
    // Swipes obey the same limits as presses on the viewer's gun or holster: a weapon is equipped,
    // the state is Playing and game time is running.
    if (!m_WeaponController || direction == Swipe::NONE || m_State != GameState::Playing) return;
    if (platform::Time::IsStopped()) return;
    switch (direction) {
        case Swipe::UP:
        case Swipe::DOWN:
            Reload();
            break;
        case Swipe::LEFT:
        case Swipe::RIGHT:
            SwapWeapons();
            break;
        case Swipe::NONE:
            break;
    }
}

void MainGameManager::OnSelectLevel(int level) {
    // The first press decides. The floor is chosen once per run: from the
    // press on, its script is loaded and the elevator is on its way, and a
    // second press must not swap the floor under them. In the lobby only a
    // floor ends the visit, so its own button decides nothing yet.
    if (m_State == GameState::SelectLevel) {
        // 0 means no choice yet. Leaving 0 ends the wait in SelectLevelPhase; a floor carried over
        // from the previous run is already non-zero, so presses are then ignored.
        if (m_SelectLevel == 0) m_SelectLevel = level;
    } else if (m_State == GameState::Playing) {
        // A lobby press can still be replaced, a floor cannot: pressing lobby, 4, 5 leaves 4.
        // MainLoopLobyPhase notices the floor and ends the visit.
        if (m_SelectNextLevel == 0 || m_SelectNextLevel == ElevatorController::c_LobyLevel)
            m_SelectNextLevel = level;
    }
}

// Setting the current state again raises nothing. The field is written before the event, so a
// listener that calls State() sees the new value.
void MainGameManager::SetState(GameState state) {
    if (state == m_State) return;
    m_State = state;
    StateChanged.Raise(state);
}

// Leaves a flag for whichever routine is waiting. Each wait clears it beforehand, so a click from
// an earlier panel does not carry over.
void MainGameManager::OnClickNext() {
    m_IsNext = true;
}

bool MainGameManager::CheckGameOver() const {
    return m_PlayerController->IsDead();
}

bool MainGameManager::CheckGameClear() const {
    return m_LevelManager->IsGameClear();
}

// Null for an ID whose index falls outside the list; ChangeWeapon accepts that.
platform::SceneObject* MainGameManager::GetWeaponForWeaponID(int weaponID) const {
    const int index = WeaponUtil::GetWeaponIndexForWeaponID(weaponID);
    if (index < 0 || index >= static_cast<int>(m_WeaponList.size())) return nullptr;
    return m_WeaponList[static_cast<std::size_t>(index)];
}

// Switches all weapons off before switching the main one on, so the sub weapon stays inactive
// until a swap. If the main ID has no weapon, m_WeaponController becomes null and firing,
// reloading and swapping do nothing. The IDs are not written to the store here. Equipped is raised
// last, when the fields and the objects agree.
void MainGameManager::ChangeWeapon(int mainWeaponID, int subWeaponID) {
    m_MainWeaponID = mainWeaponID;
    m_SubWeaponID = subWeaponID;
    for (platform::SceneObject* weapon : m_WeaponList)
        if (weapon) weapon->SetActive(false);
    m_MainWeapon = GetWeaponForWeaponID(mainWeaponID);
    m_SubWeapon = GetWeaponForWeaponID(subWeaponID);
    if (m_MainWeapon) m_MainWeapon->SetActive(true);
    m_WeaponController = m_MainWeapon ? m_MainWeapon->GetComponent<WeaponController>() : nullptr;
    Equipped.Raise(m_MainWeaponID, m_SubWeaponID);
}

// Ends the previous highlight first, so at most one button is lit. The argument must not be null.
void MainGameManager::SwitchHighLightStart(ElevatorSwitchController* elevatorSwitch) {
    SwitchHighLightStop();
    elevatorSwitch->HighlightStart();
    m_CurrentSwitchInteractibleObject = &elevatorSwitch->GetObject();
}

// Does nothing when no button is lit, which lets FloorButtonHighlightStep call it on every frame
// without a looked-at button.
void MainGameManager::SwitchHighLightStop() {
    if (platform::SceneObject* current = m_CurrentSwitchInteractibleObject.Get()) {
        if (auto* button = current->GetComponent<ElevatorSwitchController>()) button->HighlightStop();
    }
    m_CurrentSwitchInteractibleObject.Reset();
}

// The same scheme as for the floor buttons, with its own field, so a weapon display and a button
// are tracked independently.
void MainGameManager::PickupWeaponStart(PickupWeaponController* pickupWeapon) {
    PickupWeaponStop();
    pickupWeapon->HighlightStart();
    m_CurrentWeaponInteractibleObject = &pickupWeapon->GetObject();
}

void MainGameManager::PickupWeaponStop() {
    if (platform::SceneObject* current = m_CurrentWeaponInteractibleObject.Get()) {
        if (auto* display = current->GetComponent<PickupWeaponController>()) display->HighlightStop();
    }
    m_CurrentWeaponInteractibleObject.Reset();
}

// Walks the floor's candidates in list order and stops after three successes, so earlier entries
// have the advantage once several drop. Each win is recorded with the weapon manager at once; the
// returned pointers are the manager's entries, not copies. PartsDropped is raised even when
// nothing was won.
std::vector<const WeaponParts*> MainGameManager::LotDropWeaponParts() {
    std::vector<const WeaponParts*> result;
    int count = 0;
    for (const WeaponParts* candidate : m_WeaponManager->GetLevelClearRatingList(m_SelectLevel)) {
        if (count >= c_MaxDropWeaponPartsCount) break;
        const float r = platform::Random::Value();
        // drop_rate is a percentage: with a rate of 30, a draw of 0.25 gives 30 > 25 and drops, a
        // draw of 0.5 gives 30 > 50 and does not.
        if (static_cast<float>(candidate->drop_rate) > r * 100.0f) {
            m_WeaponManager->UpdateHaveWeaponParts(*candidate);
            result.push_back(candidate);
            ++count;
        }
    }
    PartsDropped.Raise(result);
    return result;
}

platform::SceneObject* MainGameManager::GazeObject() const {
    return m_EyeRaycaster ? m_EyeRaycaster->CurrentInteractible() : nullptr;
}

// Runs once per frame during floor selection and in the lobby. The comparison with the current
// button keeps a resting gaze from restarting the highlight each frame.
void MainGameManager::FloorButtonHighlightStep() {
    platform::SceneObject* looked = GazeObject();
    ElevatorSwitchController* button = looked ? looked->GetComponent<ElevatorSwitchController>() : nullptr;
    if (!button) {
        SwitchHighLightStop();
    } else if (!m_CurrentSwitchInteractibleObject.Is(&button->GetObject())) {
        SwitchHighLightStart(button);
    }
}

// Null for None and for a canvas the scene did not set. OnStart does not demand the canvases, and
// MainLoopTutorialPhase skips a missing one.
TutorialCanvasController* MainGameManager::TutorialCanvas(TutotialState tutorialState) const {
    switch (tutorialState) {
        case TutotialState::Title:
            return m_TitleTutorialCanvas;
        case TutotialState::Loby:
            return m_LobyTutorialCanvas;
        case TutotialState::Battle:
            return m_BattleTutorialCanvas;
        case TutotialState::None:
            break;
    }
    return nullptr;
}

// ---- phases ----------------------------------------------------------------

void MainGameManager::OnStart() {
    // The scene must set every reference; a driver missing one says which and
    // does not start its run rather than fail somewhere in the middle of it.
    std::string missing;
    // Collects names instead of stopping at the first gap, so a single error can read "elevator,
    // reticle".
    const auto need = [&missing](const void* reference, const char* name) {
        if (reference) return;
        if (!missing.empty()) missing += ", ";
        missing += name;
    };
    need(m_ElevatorController, "elevator");
    need(m_WeaponManager, "weapon manager");
    need(m_LevelManager, "level manager");
    need(m_AudioManager, "audio manager");
    need(m_GazeInput, "gaze input");
    need(m_EyeRaycaster, "gaze raycaster");
    need(m_Reticle, "reticle");
    need(m_SelectionRing, "selection ring");
    need(m_CameraFade, "camera fader");
    need(m_PlayerController, "player");
    need(m_LobyController, "lobby");
    need(m_ResulutUIController, "result panel");
    if (!missing.empty()) {
        platform::Log::Error(
            fmt::format("The run driver cannot start: the scene does not set its {}", missing));
        return;
    }
    StartRoutine(PhaseChain());
}

// Each phase relies on the one before: InitPhase reads m_SelectLevel, SelectLevelPhase settles it
// and loads its script, and MainPhase branches on it.
Routine MainGameManager::PhaseChain() {
    co_await StartRoutine(InitPhase());
    co_await StartRoutine(SelectLevelPhase());
    co_await StartRoutine(MainPhase());
    co_await StartRoutine(EndPhase());
}

// The defaults describe a new player: elevator in the lobby, floor 1 unlocked, weapons 1 and 2,
// all three tutorials due.
void MainGameManager::ReadStoredProgress() {
    platform::StoredSettings& store = Store();
    m_CurrentLevel = store.GetInt(SaveData::CurrentLevelKey, ElevatorController::c_LobyLevel);
    m_ProgressLevel = store.GetInt(SaveData::ProgressLevelKey, 1);
    m_SelectLevel = store.GetInt(SaveData::NextLoadLevelKey, 0);
    // The floor chosen in the lobby counts for one run. If 4 was stored, this run goes straight to
    // floor 4 and the next one asks again.
    if (m_SelectLevel != 0) store.SetInt(SaveData::NextLoadLevelKey, 0);
    m_MainWeaponID = store.GetInt(SaveData::MainWeaponIDKey, 1);
    m_SubWeaponID = store.GetInt(SaveData::SubWeaponIDKey, 2);
    m_IsTitleTutorial = store.GetInt(SaveData::TitleTutorialStatusKey, 0) == 0;
    m_IsLobyTutorial = store.GetInt(SaveData::LobyTutorialStatusKey, 0) == 0;
    m_IsBattleTutorial = store.GetInt(SaveData::BattleTutorialStatusKey, 0) == 0;
    CorrectStoredProgress();
}

// The game writes only values in range; anything else came from an edited or
// damaged file. Such a value is read as the nearest sensible one and written
// back, flushed, so that every later reader of the store (the floor script's
// progress check, the lobby's weapon window) sees what this run uses.
void MainGameManager::CorrectStoredProgress() {
    platform::StoredSettings& store = Store();
    bool corrected = false;
    // Changes the field and the store together, and marks that a flush is due at the end.
    const auto correct = [&](std::string_view key, int& field, int value) {
        field = value;
        store.SetInt(key, value);
        corrected = true;
    };
    if (!IsFloor(m_CurrentLevel) && m_CurrentLevel != ElevatorController::c_LobyLevel) {
        platform::Log::Warning(fmt::format(
            "Stored CurrentLevel {} is not a floor; the elevator starts in the lobby", m_CurrentLevel));
        correct(SaveData::CurrentLevelKey, m_CurrentLevel, ElevatorController::c_LobyLevel);
    }
    if (!IsFloor(m_ProgressLevel)) {
        // For example, -3 is read as 1 and 99 as 10.
        const int clamped = m_ProgressLevel < 1 ? 1 : LevelManager::c_MaxProgressLevel;
        platform::Log::Warning(
            fmt::format("Stored ProgressLevel {} is out of range; read as {}", m_ProgressLevel, clamped));
        correct(SaveData::ProgressLevelKey, m_ProgressLevel, clamped);
    }
    if (m_SelectLevel != 0 && !IsFloor(m_SelectLevel)) {
        // The store already holds 0 for it.
        platform::Log::Warning(fmt::format("Stored NextLoadLevel {} is not a floor; ignored", m_SelectLevel));
        m_SelectLevel = 0;
    }
    const int weapons = static_cast<int>(m_WeaponList.size());
    // A weapon of the catalogue that the player has created (grade 1 or more).
    const auto usable = [&](int id) {
        // The range test comes first, so GetGradeData is not asked about an ID outside the
        // catalogue.
        return id >= 1 && id <= weapons && m_WeaponManager->GetGradeData(id) != nullptr;
    };
    // Skipped with fewer than two weapons, as the fallback pair would not exist. Both IDs are
    // replaced together because mending one could create a duplicate: main 99 with sub 1 would
    // become 1 and 1.
    if (weapons >= 2 &&
        (!usable(m_MainWeaponID) || !usable(m_SubWeaponID) || m_MainWeaponID == m_SubWeaponID)) {
        platform::Log::WarningOnce(
            fmt::format("Stored weapons {} and {} are not two created weapons of the catalogue; weapons 1 "
                        "and 2 are equipped",
                        m_MainWeaponID, m_SubWeaponID));
        correct(SaveData::MainWeaponIDKey, m_MainWeaponID, 1);
        correct(SaveData::SubWeaponIDKey, m_SubWeaponID, 2);
    }
    if (corrected) store.Flush();
}

Routine MainGameManager::InitPhase() {
    // Has to come first: the switch list below needs the corrected progress level.
    ReadStoredProgress();
    m_LobyController->Init();
    m_Reticle->Show();
    m_SelectionRing->Hide();
    m_ElevatorController->InitSwitchList(m_ProgressLevel);
    m_PlayerController->Init();
    // Not awaited, so the volume rises while the rest of the setup goes on.
    StartRoutine(m_AudioManager->FadeInVolume(c_AudioFadeTime));
    m_AudioManager->ChangeSnapshot(AudioManager::SnapshotState::Normal, c_AudioNormalInTime);
    co_await NextFrame();
    // GetGradeData returns null for a weapon the player has not created, so Init can receive null
    // here.
    for (std::size_t i = 0; i < m_WeaponList.size(); ++i) {
        const int id = WeaponUtil::GetWeaponIDForWeaponIndex(static_cast<int>(i));
        if (auto* weapon = m_WeaponList[i]->GetComponent<WeaponController>())
            weapon->Init(m_WeaponManager->GetGradeData(id));
    }
    co_await NextFrame();
}

Routine MainGameManager::SelectLevelPhase() {
    // The title tutorial runs before the state becomes SelectLevel, so OnSelectLevel ignores floor
    // buttons pressed during it.
    if (m_IsTitleTutorial) {
        co_await StartRoutine(MainLoopTutorialPhase(TutotialState::Title));
        Store().SetInt(SaveData::TitleTutorialStatusKey, 1);
    }
    SetState(GameState::SelectLevel);
    while (m_SelectLevel == 0) {
        FloorButtonHighlightStep();
        co_await NextFrame();
    }
    SwitchHighLightStop();
    // The script is loaded before the elevator moves, so it is ready on arrival. The new level is
    // stored after the ride; m_CurrentLevel keeps the floor of departure.
    co_await StartRoutine(m_LevelManager->InitializeLoadLevel(m_SelectLevel));
    co_await StartRoutine(m_ElevatorController->StartMoveElevator(m_CurrentLevel, m_SelectLevel));
    Store().SetInt(SaveData::CurrentLevelKey, m_SelectLevel);
    co_await WaitSeconds(0.2);
}

Routine MainGameManager::MainPhase() {
    SetState(GameState::Playing);
    if (m_SelectLevel == ElevatorController::c_LobyLevel) {
        co_await LobyBranch();
    } else {
        co_await BattleBranch();
    }
    m_AudioManager->ChangeSnapshot(AudioManager::SnapshotState::Normal, c_AudioNormalInTime);
    m_ElevatorController->CloseDoor(ElevatorController::DoorType::Front);
    m_ElevatorController->CloseDoor(ElevatorController::DoorType::Back);
    m_ElevatorController->CloseDoor(ElevatorController::DoorType::Left);
    m_ElevatorController->CloseDoor(ElevatorController::DoorType::Right);
    co_await WaitSeconds(1.0);
    // The loops left the result in m_State. A lost battle stores nothing here; a lobby visit
    // stores the chosen floor, which ReadStoredProgress picks up after the scene reloads.
    switch (m_State) {
        case GameState::GameOver:
            co_await GameOverOutcome();
            break;
        case GameState::Result:
            co_await ClearOutcome();
            break;
        case GameState::ResultSetting:
            Store().SetInt(SaveData::NextLoadLevelKey, m_SelectNextLevel);
            Store().Flush();
            break;
        default:
            break;
    }
}

// A floor pressed during the tutorial is already accepted, since the state is Playing, and ends
// the lobby loop as soon as it starts. Both highlights are cleared afterwards because the loop can
// end while the gaze is still on something.
Routine MainGameManager::LobyBranch() {
    m_LobyController->Open(m_MainWeaponID, m_SubWeaponID, m_ProgressLevel);
    m_ElevatorController->OpenDoor(ElevatorController::DoorType::Front);
    if (m_IsLobyTutorial) {
        co_await StartRoutine(MainLoopTutorialPhase(TutotialState::Loby));
        Store().SetInt(SaveData::LobyTutorialStatusKey, 1);
    }
    co_await StartRoutine(MainLoopLobyPhase());
    PickupWeaponStop();
    SwitchHighLightStop();
    co_await StartRoutine(m_LobyController->Close());
}

Routine MainGameManager::BattleBranch() {
    // Equipping comes before the tutorial, so the weapon is in place while the panel shows. The
    // level clock waits, as UpdateLevel is called from MainLoopGamePhase alone.
    ChangeWeapon(m_MainWeaponID, m_SubWeaponID);
    if (m_IsBattleTutorial) {
        co_await StartRoutine(MainLoopTutorialPhase(TutotialState::Battle));
        Store().SetInt(SaveData::BattleTutorialStatusKey, 1);
    }
    m_AudioManager->ChangeSnapshot(AudioManager::SnapshotState::Battle, c_AudioBattleInTime);
    co_await StartRoutine(MainLoopGamePhase());
}

Routine MainGameManager::MainLoopGamePhase() {
    for (;;) {
        if (m_State != GameState::Playing) break;
        if (!m_LevelManager->IsPlayable()) {
            // A floor whose script could not be loaded can never be cleared:
            // end the battle as lost, which stores nothing.
            platform::Log::Error(
                fmt::format("Floor {} cannot be played: its script did not load", m_SelectLevel));
            SetState(GameState::GameOver);
            break;
        }
        m_LevelManager->UpdateLevel();
        // Fire is called even when the gaze is on nothing that can be hit; the target is then
        // null.
        if (m_IsHandleDown && m_WeaponController && !LookedViewerControl()) {
            platform::SceneObject* looked = GazeObject();
            BodyColliderController* target =
                looked ? looked->GetComponent<BodyColliderController>() : nullptr;
            m_WeaponController->Fire(target, m_Reticle->ReticleTransform(), m_DamageEffectPoolList);
        }
        // Compared anew each frame: a rate of 0.79 selects Pinch, and a return to 0.8 or more
        // selects Battle again.
        const float rate = m_PlayerController->GetHPRemainRate();
        m_AudioManager->ChangeSnapshot(rate < c_AudioPinchInHPRate ? AudioManager::SnapshotState::Pinch
                                                                   : AudioManager::SnapshotState::Battle,
                                       c_AudioPinchInTime);
        // Tested after the death, a clear in the same frame wins; both
        // changes are seen by whoever listens.
        if (CheckGameOver()) SetState(GameState::GameOver);
        if (CheckGameClear()) SetState(GameState::Result);
        co_await NextFrame();
    }
}

// Clears the flag before the panel opens, so a click while it is still opening counts. A missing
// panel returns at once, and the callers then store the tutorial as done.
Routine MainGameManager::MainLoopTutorialPhase(TutotialState tutorialState) {
    m_IsNext = false;
    TutorialCanvasController* panel = TutorialCanvas(tutorialState);
    if (!panel) co_return;
    co_await StartRoutine(panel->Init());
    while (!m_IsNext)
        co_await NextFrame();
    co_await StartRoutine(panel->Close());
    co_await WaitSeconds(1.0);
}

Routine MainGameManager::MainLoopLobyPhase() {
    for (;;) {
        if (m_State != GameState::Playing) break;
        platform::SceneObject* looked = GazeObject();
        PickupWeaponController* display = looked ? looked->GetComponent<PickupWeaponController>() : nullptr;
        // An open lobby window blocks a new highlight, but looking away still ends the current
        // one.
        if (display) {
            if (!m_CurrentWeaponInteractibleObject.Is(&display->GetObject()) &&
                !m_LobyController->IsOpenWindow())
                PickupWeaponStart(display);
        } else {
            PickupWeaponStop();
        }
        FloorButtonHighlightStep();
        if (m_SelectNextLevel != 0 && m_SelectNextLevel != ElevatorController::c_LobyLevel)
            SetState(GameState::ResultSetting);
        co_await NextFrame();
    }
}

Routine MainGameManager::GameOverOutcome() {
    if (m_GameOverText) m_GameOverText->SetEnabled(true);
    // The tip is drawn once, before the loop, so it stays the same through the countdown.
    const int tipIndex = platform::Random::Range(0, 3);
    const Tip& tip = c_Tips[tipIndex];
    const std::string_view tipText = platform::SystemLanguage::IsJapanese() ? tip.japanese : tip.english;
    // Rounding up makes the text start at 5: after a first frame of 0.02 s the timer is 4.98 and
    // shows 5. The loop tests after the wait, so the final 0 stays up for a frame.
    float timer = 5.0f;
    do {
        timer -= platform::Time::DeltaTime();
        if (m_GameOverText)
            m_GameOverText->SetText(
                fmt::format("GAME OVER\nTIPS: {}\n{}", tipText, static_cast<int>(std::ceil(timer))));
        co_await NextFrame();
    } while (timer > 0.0f);
}

Routine MainGameManager::ClearOutcome() {
    m_AudioManager->PlaySE(2);
    std::vector<const WeaponParts*> dropped = LotDropWeaponParts();
    // The drawn parts reach the disk at once, on any floor: the system ending
    // the app is the common end of a session, and a replayed floor unlocks
    // nothing whose flush would carry them.
    if (!m_LevelManager->UpdateProgressLevel(m_SelectLevel)) Store().Flush();
    co_await StartRoutine(m_ResulutUIController->Init(ResulutUIController::ResultType::Result));
    co_await StartRoutine(m_ResulutUIController->SetItem(dropped));
    // The button is enabled once the items are in. The flag is cleared in the same frame, so
    // earlier clicks are dropped and the first one on the enabled button counts.
    m_ResulutUIController->EnableNextButton();
    m_IsNext = false;
    while (!m_IsNext)
        co_await NextFrame();
}

// The sound fades alongside the picture, and the reload waits for the picture alone. Anything the
// next run needs must be in the store by now, because the fields end with the scene.
Routine MainGameManager::EndPhase() {
    StartRoutine(m_AudioManager->FadeOutVolume(c_AudioFadeTime));
    co_await StartRoutine(m_CameraFade->FadeOut(false));
    platform::Engine::Current()->LoadScene("main");
}

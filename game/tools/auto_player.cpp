/*
 * Plays the game by looking and touching, one small step per frame. RunFrame first records state
 * changes for the run report, then lets an open tutorial take the frame, and otherwise hands over
 * to the handler for the current game state. The handlers share Press, a tap spread over many
 * frames that has to be called again with the same pattern until it returns true, and Battle's
 * held touch, which ReleaseFire ends. Scene activation resets the plan and subscribes to part
 * drops; scene unloading unsubscribes and prints the run's line.
 */
#include "game/tools/auto_player.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "game/floors/enemy_controller.h"
#include "game/flow/main_game_manager.h"
#include "game/lobby/elevator_controller.h"
#include "game/lobby/loby_controller.h"
#include "game/weapons/weapon_controller.h"
#include "game/weapons/weapon_grade_data.h"
#include "game/weapons/weapon_manager.h"
#include "game/weapons/weapon_parts.h"
#include "platform/app/autoplayer.h"
#include "platform/app/gaze_look.h"
#include "platform/app/path_pattern.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/device/input_queue.h"
#include "platform/gaze/gaze_raycaster.h"

using platform::PathPattern;
using platform::Scene;
using platform::SceneObject;

namespace {

constexpr int c_AimFrames = 6;       // frames to let the gaze settle before a press
constexpr int c_GiveUpFrames = 240;  // an aim that never lands is retried from the start
// Counted from the release, to give the game time to react before the next decision is made.
constexpr int c_CooldownFrames = 30;

// The first match in the scene's object order, or null. Destroyed objects can still be in the list
// and are skipped, and so is an object with an inactive parent.
SceneObject* FindActive(const Scene& scene, const std::string& pattern) {
    const PathPattern p(pattern);
    for (const auto& o : scene.Objects())
        if (!o->IsDestroyed() && o->ActiveInHierarchy() && p.Matches(o->Path())) return o.get();
    return nullptr;
}

// Asks the raycaster what it has hit, not where the aim was sent, so a press waits until the gaze
// has really arrived. False when there is no raycaster or nothing is hit.
bool GazeRestsOn(const Scene& scene, const std::string& pattern) {
    const auto* raycaster = scene.FindObjectOfType<platform::GazeRaycaster>(false);
    const SceneObject* current = raycaster ? raycaster->CurrentInteractible() : nullptr;
    return current && PathPattern(pattern).Matches(current->Path());
}

std::string FloorButton(int level) {
    return level == ElevatorController::c_LobyLevel ? std::string("**/FloorButtonLB")
                                                    : fmt::format("**/FloorButton{:02}", level);
}

// Damage per second of a weapon's current grade; 0 for a weapon not yet made.
float Strength(const WeaponManager& weapons, int id) {
    const WeaponGradeData* grade = weapons.GetGradeData(id);
    if (!grade) return 0.0f;
    // The lower bound keeps a zero interval from dividing by zero. Damage 30 at an interval of 0.5
    // gives 60; at 0 it counts as 0.01 and gives 3000.
    const float interval = std::max(grade->shoot_interval, 0.01f);
    return grade->damage_power / interval;
}

}  // namespace

void AutoPlayer::Register() {
    // The callback may run more than once, but one player is made and added each time, keeping the
    // input queue of the first call. The engine receives a reference, so the player is never
    // deleted.
    platform::Autoplayer::Register([](platform::Engine& engine, platform::InputQueue& input) {
        static AutoPlayer* player = nullptr;
        if (!player) player = new AutoPlayer(input);  // lives as long as the process
        engine.AddSystem(*player);
    });
}

// Resets what belongs to one scene. m_RunNumber and m_ClearsSinceLobby are left alone on purpose
// of the count: they must carry over from run to run, or the clears would never add up to a lobby
// visit.
void AutoPlayer::OnSceneActivated(Scene& scene) {
    m_RunStart = platform::Time::Now();
    m_RunFloor = 0;
    m_RunOutcome.clear();
    m_RunParts.clear();
    m_Driver = scene.FindObjectOfType<MainGameManager>();
    if (MainGameManager* driver = m_Driver.Get())
        driver->PartsDropped.Subscribe<&AutoPlayer::OnPartsDropped>(this);
    m_PressStep = PressStep::Idle;
    // An aim left over from the last scene would otherwise make Press carry on in mid-step if the
    // same pattern came up again.
    m_PressTarget.clear();
    m_FireHeld = false;  // a new scene starts with the touchpad as the last run left it
    // Makes the first state seen in the new scene count as a change in RunFrame.
    m_LastState = -1;
    m_LobbyStep = LobbyStep::Inspect;
    m_LobbyWeapon = 1;
    m_EquipShown = false;
    platform::GazeLook::Get().LookAtNothing();
}

void AutoPlayer::OnSceneUnloading(Scene&) {
    // The subscription holds a pointer to this player, so it is undone while the driver still
    // exists. The report has to come here too, before the next activation clears the run's data.
    if (MainGameManager* driver = m_Driver.Get()) {
        driver->PartsDropped.Unsubscribe<&AutoPlayer::OnPartsDropped>(this);
        ReportRun();
    }
    m_Driver.Reset();
}

void AutoPlayer::OnPartsDropped(const std::vector<const WeaponParts*>& parts) {
    const auto* weapons = m_Driver ? m_Driver->GetScene().FindObjectOfType<WeaponManager>() : nullptr;
    // Each drop event replaces the list, so the report shows the latest one.
    m_RunParts.clear();
    for (const WeaponParts* part : parts) {
        if (!m_RunParts.empty()) m_RunParts += ", ";
        const std::string name = weapons ? weapons->GetWeaponDataForID(part->weapon_id).Name
                                         : fmt::format("weapon {}", part->weapon_id);
        m_RunParts += fmt::format("{} grade {} part {}", name, part->grade, part->type);
    }
    // Tells a drop without parts from no drop event at all: the first prints "parts: none", the
    // second leaves the string empty and ReportRun omits the entry.
    if (parts.empty()) m_RunParts = "none";
}

void AutoPlayer::ReportRun() {
    if (m_RunOutcome.empty()) return;  // a run cut short (the process is ending)
    // Counted after the early return, so runs that go unreported leave no gap in the numbers.
    ++m_RunNumber;
    const std::string floor = m_RunFloor == ElevatorController::c_LobyLevel
                                  ? std::string("lobby")
                                  : fmt::format("floor {}", m_RunFloor);
    std::string line = fmt::format("run {}: {}, {}", m_RunNumber, floor, m_RunOutcome);
    if (!m_RunParts.empty()) line += fmt::format(", parts: {}", m_RunParts);
    line += fmt::format(", {:.1f} s", platform::Time::Now() - m_RunStart);
    // A full line reads, for example, "run 4: floor 2, cleared, parts: none, 95.0 s".
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Steps through aiming, down and cooldown, one call per frame. At best it takes 37 calls: the
// press on the 6th, the release on the 7th, and true after 30 more. A different pattern starts
// again with aiming.
bool AutoPlayer::Press(Scene& scene, const std::string& pattern) {
    if (m_PressTarget != pattern) {
        m_PressTarget = pattern;
        m_PressStep = PressStep::Aiming;
        m_PressFrames = 0;
        platform::GazeLook::Get().LookAt(PathPattern(pattern));
    }
    ++m_PressFrames;
    switch (m_PressStep) {
        case PressStep::Idle:
            m_PressStep = PressStep::Aiming;
            m_PressFrames = 0;
            return false;
        case PressStep::Aiming:
            // Both conditions matter: the count lets the view settle, and the gaze test keeps the
            // tap from landing on something else.
            if (m_PressFrames >= c_AimFrames && GazeRestsOn(scene, pattern)) {
                m_Input.PushDown();
                m_PressStep = PressStep::Down;
                m_PressFrames = 0;
            } else if (m_PressFrames > c_GiveUpFrames) {
                m_PressFrames = 0;
            }
            return false;
        case PressStep::Down:
            // Released one call after the press, so the two fall in different frames and read as a
            // tap.
            m_Input.PushUp();
            m_PressStep = PressStep::Cooldown;
            m_PressFrames = 0;
            return false;
        case PressStep::Cooldown:
            if (m_PressFrames < c_CooldownFrames) return false;
            m_PressStep = PressStep::Idle;
            // Forgetting the target makes a later call with the same pattern a fresh press, which
            // the repeated upgrades rely on.
            m_PressTarget.clear();
            return true;
    }
    return false;
}

void AutoPlayer::ReleaseFire() {
    // Only a touch that Battle began is released here, so no stray release is queued while Press
    // is at work.
    if (!m_FireHeld) return;
    m_Input.PushUp();
    m_FireHeld = false;
}

// True while one of the panels is active, even if neither button is showing yet; RunFrame then
// does nothing else, so the game is not played behind a tutorial.
bool AutoPlayer::Tutorial(Scene& scene) {
    for (const char* panel : {"TitleTutorial", "LobyTutorial", "BattleTutorial"}) {
        if (!FindActive(scene, std::string("**/") + panel)) continue;
        // A touch still held from battle would get in the way of the tap that follows.
        ReleaseFire();
        const std::string next = fmt::format("**/{}/**/Next", panel);
        const std::string finish = fmt::format("**/{}/**/Finish", panel);
        if (FindActive(scene, next)) {
            Press(scene, next);
        } else if (FindActive(scene, finish)) {
            Press(scene, finish);
        }
        return true;
    }
    return false;
}

void AutoPlayer::ChooseFloor(Scene& scene, MainGameManager& driver) {
    if (driver.SelectLevel() != 0) return;  // chosen: the elevator is on its way
    // With c_ClearsPerLobbyVisit at 3, counts 0 to 2 choose the highest floor and 3 or more the
    // lobby. The result of Press is not needed, since the driver's SelectLevel shows when the
    // choice has been taken.
    const bool lobby = m_ClearsSinceLobby >= c_ClearsPerLobbyVisit;
    Press(scene, FloorButton(lobby ? ElevatorController::c_LobyLevel : driver.ProgressLevel()));
}

void AutoPlayer::Battle(Scene& scene, MainGameManager& driver) {
    std::vector<EnemyController*> enemies;
    scene.FindObjectsOfType<EnemyController>(enemies, false);
    // Enemies in state None or Die do not count as targets, so firing stops while the floor holds
    // only those.
    const bool anyAlive = std::any_of(enemies.begin(), enemies.end(), [](const EnemyController* e) {
        return e->State() != EnemyController::ActionState::Die &&
               e->State() != EnemyController::ActionState::None;
    });
    if (!anyAlive) {
        ReleaseFire();
        platform::GazeLook::Get().LookAtNothing();
        return;
    }
    // The nearest head to the gaze origin, chosen again every frame.
    platform::GazeLook::Get().LookAt(PathPattern("**/Head"));
    if (const WeaponController* weapon = driver.ActiveWeaponController();
        weapon && weapon->RemainShootCount() <= 0 && m_ReloadCooldown <= 0) {
        m_Input.PushSwipe(platform::InputQueue::Swipe::Up);
        // Keeps a swipe from being queued on every frame while the magazine is still empty. The
        // count drops to 59 in this same frame, so the next swipe can come 60 battle frames later.
        m_ReloadCooldown = 60;
    }
    if (m_ReloadCooldown > 0) --m_ReloadCooldown;
    // One press is enough for continuous fire; it stays down until ReleaseFire.
    if (!m_FireHeld) {
        m_Input.PushDown();
        m_FireHeld = true;
    }
}

// A plan spread over many frames: m_LobbyStep remembers the place, and each call does at most one
// press step. Weapons are inspected and upgraded one by one, then the best two are equipped, the
// window is closed and a floor is chosen.
void AutoPlayer::Lobby(Scene& scene, MainGameManager& driver) {
    const auto* weapons = scene.FindObjectOfType<WeaponManager>();
    const auto* loby = scene.FindObjectOfType<LobyController>();
    if (!weapons || !loby) return;
    const int count = weapons->GetWeaponCount();
    // Frames since the last completed press that reset it; the steps that wait for the window give
    // up on it after 300.
    ++m_LobbyFrames;
    switch (m_LobbyStep) {
        case LobbyStep::Inspect:
            if (m_LobbyWeapon > count) {
                // Everything that could be made is made: pick the two strongest.
                std::vector<int> ids;
                for (int id = 1; id <= count; ++id)
                    if (weapons->GetGradeData(id)) ids.push_back(id);
                // The stable sort leaves weapons of equal strength in ID order, so the lower ID
                // wins a tie.
                std::stable_sort(ids.begin(), ids.end(),
                                 [&](int a, int b) { return Strength(*weapons, a) > Strength(*weapons, b); });
                m_BestWeapon = ids.size() > 0 ? ids[0] : 1;
                m_SecondWeapon = ids.size() > 1 ? ids[1] : 2;
                m_LobbyStep = LobbyStep::EquipMain;
                break;
            }
            // The open window stands between the player and the displays.
            if (loby->IsOpenWindow()) {
                Press(scene, "**/WeaponWindow/**/Close");
                break;
            }
            if (Press(scene, fmt::format("**/WeaponDisplay{:02}/**", m_LobbyWeapon))) {
                m_LobbyStep = LobbyStep::Upgrade;
                m_LobbyFrames = 0;
            }
            break;
        case LobbyStep::Upgrade:
            if (!loby->IsOpenWindow()) {
                if (m_LobbyFrames > 300) m_LobbyStep = LobbyStep::Inspect;  // never opened: go on
                break;
            }
            // Stays on this weapon after a successful press, so it is upgraded again for as long
            // as the button is offered. Once the button is gone, the next weapon's turn comes.
            if (FindActive(scene, "**/WeaponWindow/**/Upgrade")) {
                if (Press(scene, "**/WeaponWindow/**/Upgrade")) m_LobbyFrames = 0;
            } else {
                ++m_LobbyWeapon;
                m_LobbyStep = LobbyStep::Inspect;
            }
            break;
        case LobbyStep::EquipMain:
        case LobbyStep::EquipSub: {
            const bool main = m_LobbyStep == LobbyStep::EquipMain;
            const LobbyStep next = main ? LobbyStep::EquipSub : LobbyStep::Close;
            // Each equip step has two halves: open the weapon's display, then press the slot
            // button. This flag tells them apart across frames.
            if (!m_EquipShown) {
                if (loby->IsOpenWindow()) {
                    Press(scene, "**/WeaponWindow/**/Close");
                    break;
                }
                // Show the weapon in the window first.
                if (Press(scene,
                          fmt::format("**/WeaponDisplay{:02}/**", main ? m_BestWeapon : m_SecondWeapon))) {
                    m_EquipShown = true;
                    m_LobbyFrames = 0;
                }
                break;
            }
            if (!loby->IsOpenWindow()) {
                if (m_LobbyFrames > 300) m_LobbyStep = next;
                break;
            }
            // The button is hidden when the weapon already holds that slot.
            const std::string button = main ? "**/WeaponWindow/**/Main" : "**/WeaponWindow/**/Sub";
            // The order of the test matters: Press is called only while the button is active, and
            // a missing button counts as done.
            if (!FindActive(scene, button) || Press(scene, button)) {
                // Cleared so that the sub step opens its own weapon's display and does not use the
                // window left by the main one.
                m_EquipShown = false;
                m_LobbyStep = next;
            }
            break;
        }
        case LobbyStep::Close:
            if (!loby->IsOpenWindow()) {
                m_LobbyStep = LobbyStep::Leave;
                break;
            }
            Press(scene, "**/WeaponWindow/**/Close");
            break;
        case LobbyStep::Leave:
            // The last step has no successor; it keeps pressing until the game leaves this state.
            Press(scene, FloorButton(driver.ProgressLevel()));
            break;
    }
}

void AutoPlayer::RunFrame(Scene& scene) {
    auto* driver = scene.FindObjectOfType<MainGameManager>();
    if (!driver) return;
    const auto state = driver->State();
    // Runs once per state change, not per frame; otherwise one result screen would add a clear on
    // every frame it stays up. It comes before the tutorial check so that a panel cannot hide a
    // change.
    if (static_cast<int>(state) != m_LastState) {
        using S = MainGameManager::GameState;
        if (state == S::Result) ++m_ClearsSinceLobby;
        if (state == S::Playing) m_RunFloor = driver->SelectLevel();
        if (state == S::Result) m_RunOutcome = "cleared";
        if (state == S::GameOver) m_RunOutcome = "game over";
        // Replaces an earlier "cleared", so the report names the floor chosen for the next run.
        if (state == S::ResultSetting)
            m_RunOutcome = fmt::format("next run to floor {}", driver->SelectNextLevel());
        m_LastState = static_cast<int>(state);
    }
    if (Tutorial(scene)) return;
    using State = MainGameManager::GameState;
    switch (state) {
        case State::SelectLevel:
            ChooseFloor(scene, *driver);
            break;
        case State::Playing:
            if (driver->SelectLevel() == ElevatorController::c_LobyLevel) {
                // Being in the lobby starts the count afresh, so the next visit waits for new
                // clears.
                m_ClearsSinceLobby = 0;
                Lobby(scene, *driver);
            } else {
                Battle(scene, *driver);
            }
            break;
        case State::Result:
            ReleaseFire();
            if (FindActive(scene, "**/ResultPanel/**/Next")) Press(scene, "**/ResultPanel/**/Next");
            break;
        default:
            // In the remaining states nothing is pressed, and a touch held from battle must not
            // carry on.
            ReleaseFire();
            break;
    }
}

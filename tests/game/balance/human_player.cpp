/*
 * Plays the part of a human at the controls: each frame it turns the enemies in sight into a head
 * orientation, a held or released touchpad and swipes. Spawn events fill a list of enemies; from
 * it the frame notes who is shown, picks one after a reaction delay, decides on a swap or reload,
 * then turns the head towards a slightly wrong point and holds the touchpad once it is there.
 * Limits and seed are set by a reset, and the scene hooks find and drop the scene's objects, so
 * both must have run before frames mean anything. The aim's chance comes from one seeded
 * generator.
 */
#include "human_player.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/floors/body_collider_controller.h"
#include "game/floors/enemy_controller.h"
#include "game/floors/level_manager.h"
#include "game/flow/main_game_manager.h"
#include "game/lobby/elevator_controller.h"
#include "game/player/player_controller.h"
#include "game/weapons/weapon_controller.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/device/input_queue.h"
#include "platform/device/tracked_devices.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/physics/collider.h"

using platform::Vector3;

namespace {

constexpr double c_Degrees = 180.0 / 3.14159265358979323846;

// How far the weapon's hits land: a close-combat weapon's range, a gun's reach.
float Reach(const WeaponController& weapon) {
    // The smaller limit wins, so a weapon counts as unlimited only when both values are infinite.
    return std::min(weapon.Range(), weapon.Reach());
}

bool IsShortRange(const WeaponController& weapon) {
    return std::isfinite(Reach(weapon));
}

bool IsEndless(const WeaponController& weapon) {
    // The largest int stands for a magazine that never runs out; Weapons() skips reloading for it.
    return weapon.MagazineShootCount() == std::numeric_limits<int>::max();
}

// Height is left out, so an enemy's distance is measured along the floor.
double Horizontal(const Vector3& a, const Vector3& b) {
    return std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.z - b.z));
}

Vector3 ColliderCentre(const platform::Transform& t) {
    if (const auto* collider = t.GetObject().GetComponent<platform::Collider>())
        return t.TransformPoint(collider->Center());
    return t.Position();
}

// The enemy's hit part a player aims at: the head, or the chest for the body.
const platform::Transform* PartOf(const EnemyController& enemy, BodyColliderController::BodyParts part) {
    // The first collider of the wanted part is taken, and a later one replaces it only when its
    // parent is named "Chest". The result is null when the enemy has no such part, which
    // AimPoint() has to cope with.
    std::vector<BodyColliderController*> parts;
    enemy.GetObject().GetComponentsInChildren(parts);
    const platform::Transform* found = nullptr;
    for (const BodyColliderController* p : parts) {
        if (p->CurrentBodyParts() != part) continue;
        const platform::Transform* parent = p->GetTransform().Parent();
        if (!found || (parent && parent->GetObject().Name() == "Chest")) found = &p->GetTransform();
    }
    return found;
}

WeaponController* WeaponOf(const MainGameManager& driver, int weaponID) {
    platform::SceneObject* object = driver.GetWeaponForWeaponID(weaponID);
    return object ? object->GetComponent<WeaponController>() : nullptr;
}

}  // namespace

// Mixes each limit linearly: a reaction of 0.4 s when poor and 0.2 s when good gives 0.3 s at form
// 0.5. The values fill Limits by position, so their order must match its fields. A form outside 0
// to 1 would extrapolate, hence the clamp in Reset().
HumanPlayer::Limits HumanPlayer::Between(const Form& range, double form) {
    const auto mix = [form](double poor, double good) { return poor + (good - poor) * form; };
    const Limits& p = range.poor;
    const Limits& g = range.good;
    return {mix(p.reactionSec, g.reactionSec), mix(p.turnDegPerSec, g.turnDegPerSec),
            mix(p.aimErrorDeg, g.aimErrorDeg), mix(p.aimWanderSec, g.aimWanderSec),
            mix(p.headShotShare, g.headShotShare)};
}

void HumanPlayer::Reset(const Form& range, double form, std::uint64_t seed, bool swaps) {
    m_Swaps = swaps;
    m_Random.seed(seed);
    // A normal distribution may keep a spare number from its last draw; without this the first aim
    // of a battle could depend on the battle before.
    m_Normal.reset();
    m_Form = std::clamp(form, 0.0, 1.0);
    m_Limits = Between(range, m_Form);
}

void HumanPlayer::OnSceneActivated(platform::Scene& scene) {
    m_Driver = scene.FindObjectOfType<MainGameManager>();
    m_Raycaster = scene.FindObjectOfType<platform::GazeRaycaster>();
    m_Levels = scene.FindObjectOfType<LevelManager>();
    m_Player = scene.FindObjectOfType<PlayerController>();
    if (m_Levels) m_Levels->EnemySpawned.Subscribe<&HumanPlayer::OnEnemySpawned>(this);
    m_Spawned.clear();
    m_Known.clear();
    m_Target = nullptr;
    m_Held = false;  // a new scene starts with the touchpad released
    m_Yaw = m_Pitch = 0;
    m_ErrorYaw = m_ErrorPitch = 0;
    // Far enough in the past that the first swipe is not held back by the pause.
    m_LastSwipe = -1e9;
    // A negative time means that the wait is not running.
    m_EmptySince = m_SwapSince = m_QuietSince = -1;
    m_QuietReloaded = false;
    // Must agree with the zero yaw and pitch above, since Turn() works from those and not from the
    // real pose.
    platform::TrackedDevices::SetHeadOrientation(platform::math::Identity());
}

void HumanPlayer::OnSceneUnloading(platform::Scene&) {
    if (m_Levels) m_Levels->EnemySpawned.Unsubscribe<&HumanPlayer::OnEnemySpawned>(this);
    m_Driver = nullptr;
    m_Raycaster = nullptr;
    m_Levels = nullptr;
    m_Player = nullptr;
    m_Spawned.clear();
    m_Known.clear();
}

// A pooled enemy can spawn again as the same object, so each is listed once; Perceive() tells its
// lives apart.
void HumanPlayer::OnEnemySpawned(platform::SceneObject& object, int) {
    auto* enemy = object.GetComponent<EnemyController>();
    if (enemy && std::find(m_Spawned.begin(), m_Spawned.end(), enemy) == m_Spawned.end())
        m_Spawned.push_back(enemy);
}

// Sends an event only on a change, so presses and releases alternate however often a frame asks
// for the same state.
void HumanPlayer::Hold(bool held) {
    if (held == m_Held) return;
    if (held) {
        m_Input.PushDown();
    } else {
        m_Input.PushUp();
    }
    m_Held = held;
}

void HumanPlayer::Swipe(platform::InputQueue::Swipe direction, double now) {
    m_Input.PushSwipe(direction);
    m_LastSwipe = now;
}

void HumanPlayer::Idle() {
    Hold(false);
    m_Target = nullptr;
}

void HumanPlayer::Perceive(double now) {
    const auto shown = [](const EnemyController* enemy) { return enemy->GetObject().ActiveInHierarchy(); };
    for (EnemyController* enemy : m_Spawned) {
        if (!shown(enemy)) continue;
        auto it = std::find_if(m_Known.begin(), m_Known.end(),
                               [enemy](const Known& k) { return k.enemy == enemy; });
        const bool dying = enemy->State() == EnemyController::ActionState::Die;
        if (it == m_Known.end()) {
            // An enemy first met while dying or without a state is not noted yet; a later frame
            // looks at it again.
            if (dying || enemy->State() == EnemyController::ActionState::None) continue;
            m_Known.push_back({enemy, PartOf(*enemy, BodyColliderController::BodyParts::Head),
                               PartOf(*enemy, BodyColliderController::BodyParts::Body), now, -1});
            continue;
        }
        if (dying && it->dyingSince < 0) it->dyingSince = now;
        // A pooled enemy that died and came back is a new one.
        if (!dying && it->dyingSince >= 0) {
            // The reaction delay starts over, as for any newcomer.
            it->seenAt = now;
            it->dyingSince = -1;
        }
    }
    // Enemies back in their pool are gone from sight.
    std::erase_if(m_Known, [&shown](const Known& k) { return !shown(k.enemy); });
}

// Both appearing and dying are noticed late. With a reaction of 0.3 s, an enemy seen at 10.0 is
// perceived from 10.3, and one that starts dying at 12.0 still draws fire until 12.3.
bool HumanPlayer::Perceived(const Known& k, double now) const {
    const double r = m_Limits.reactionSec;
    return now >= k.seenAt + r && (k.dyingSince < 0 || now < k.dyingSince + r);
}

// Keeps the current target unless another is nearer by more than c_SwitchMargin, so two enemies at
// similar distances don't make the aim flicker. The pointer returned leads into m_Known and holds
// only until Perceive() next changes that list.
const HumanPlayer::Known* HumanPlayer::ChooseTarget(double now) {
    const Vector3 origin = m_Player ? m_Player->GetTransform().Position() : Vector3(0, 0, 0);
    const Known* current = nullptr;
    const Known* nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const Known& k : m_Known) {
        if (!Perceived(k, now)) continue;
        const double d = Horizontal(k.enemy->GetTransform().Position(), origin);
        if (k.enemy == m_Target) current = &k;
        if (d < nearestDistance) {
            nearestDistance = d;
            nearest = &k;
        }
    }
    const Known* chosen = current;
    if (!current ||
        (nearest &&
         Horizontal(current->enemy->GetTransform().Position(), origin) - nearestDistance > c_SwitchMargin))
        chosen = nearest;
    if (chosen && chosen->enemy != m_Target) {
        // A new engagement: a fresh aim, at the head or at the body.
        m_AimHead = m_Unit(m_Random) < m_Limits.headShotShare;
        m_ErrorYaw = m_Normal(m_Random) * m_Limits.aimErrorDeg;
        m_ErrorPitch = m_Normal(m_Random) * m_Limits.aimErrorDeg;
    }
    m_Target = chosen ? chosen->enemy : nullptr;
    return chosen;
}

Vector3 HumanPlayer::AimPoint(const Known& k) const {
    const platform::Transform* part = m_AimHead ? k.head : k.body;
    // Falls back to the body, then the head, then a point 1.2 above the enemy's position.
    if (!part) part = k.body ? k.body : k.head;
    return part ? ColliderCentre(*part) : k.enemy->GetTransform().Position() + Vector3(0, 1.2f, 0);
}

void HumanPlayer::Wander(double dt) {
    // The old error fades by `keep` and fresh noise fills the variance lost, since keep² + (1 -
    // keep²) = 1. At 60 Hz with a wander time of 0.5 s, keep is about 0.967 and the fresh share
    // about 0.254. The spread is thus the same at any frame rate. The lower bound avoids dividing
    // by zero.
    const double keep = std::exp(-dt / std::max(m_Limits.aimWanderSec, 1e-3));
    const double fresh = std::sqrt(std::max(0.0, 1.0 - keep * keep)) * m_Limits.aimErrorDeg;
    m_ErrorYaw = m_ErrorYaw * keep + m_Normal(m_Random) * fresh;
    m_ErrorPitch = m_ErrorPitch * keep + m_Normal(m_Random) * fresh;
}

// Yaw 0 looks along +z and grows towards +x; pitch grows upwards. The error is an angle, so the
// same error misses by more at a greater distance.
HumanPlayer::Angles HumanPlayer::Meant(const Vector3& eye, const Vector3& point) const {
    const Vector3 d = point - eye;
    return {std::atan2(d.x, d.z) * c_Degrees + m_ErrorYaw,
            std::atan2(d.y, std::hypot(d.x, d.z)) * c_Degrees + m_ErrorPitch};
}

double HumanPlayer::AngleTo(const Angles& meant) const {
    // The remainder takes the short way round: from yaw -170 to 170 is 20 degrees, not 340.
    return std::hypot(std::remainder(meant.yaw - m_Yaw, 360.0), meant.pitch - m_Pitch);
}

void HumanPlayer::Turn(const Angles& meant, double dt) {
    double dYaw = std::remainder(meant.yaw - m_Yaw, 360.0);
    double dPitch = meant.pitch - m_Pitch;
    const double distance = AngleTo(meant);
    const double step = m_Limits.turnDegPerSec * dt;
    // Scaling both parts alike keeps the turn on a straight line to the goal. At 180 degrees per
    // second and 60 Hz the step is 3 degrees, so a goal 12 degrees off is approached by a quarter.
    // A smaller distance is covered whole, which also rules out dividing by zero.
    if (distance > step) {
        dYaw *= step / distance;
        dPitch *= step / distance;
    }
    m_Yaw = std::remainder(m_Yaw + dYaw, 360.0);
    // Short of straight up or down, where the forward vector would lose its yaw.
    m_Pitch = std::clamp(m_Pitch + dPitch, -80.0, 80.0);

    const double y = m_Yaw / c_Degrees, p = m_Pitch / c_Degrees;
    const Vector3 forward(static_cast<float>(std::sin(y) * std::cos(p)), static_cast<float>(std::sin(p)),
                          static_cast<float>(std::cos(y) * std::cos(p)));
    platform::TrackedDevices::SetHeadOrientation(platform::math::LookRotation(forward));
}

// Makes at most one swipe a frame, a swap before a reload. Each wish must last a full reaction
// time, and all swipes share the pause in c_SwipePause.
void HumanPlayer::Weapons(MainGameManager& driver, const Known* target, double now) {
    WeaponController* active = driver.ActiveWeaponController();
    WeaponController* other = WeaponOf(driver, driver.SubWeaponID());
    if (!active) return;
    const double r = m_Limits.reactionSec;
    const bool canSwipe = now - m_LastSwipe >= c_SwipePause;
    const double reach =
        target ? glm::distance(target->enemy->GetTransform().Position(), active->GetTransform().Position())
               : std::numeric_limits<double>::infinity();

    // Would the other weapon serve better now?
    bool swap = false;
    if (m_Swaps && other && other != active) {
        if (!IsShortRange(*active) && IsShortRange(*other)) {
            swap = target && reach < Reach(*other);
        } else if (IsShortRange(*active) && !IsShortRange(*other)) {
            // The extra 0.5 stops swapping back and forth at the edge: with a reach of 2, the
            // short weapon comes out below 2 and goes away above 2.5.
            swap = !target || reach > Reach(*active) + 0.5;
        } else if (IsShortRange(*active) && IsShortRange(*other)) {
            // Between two short weapons only the longer one is swapped in: with reaches 2 and 5,
            // an enemy at 3 calls for the second, but one at 1.5 does not call the first back.
            swap = target && reach >= Reach(*active) && reach < Reach(*other);
        }
    }
    if (!swap) {
        // One frame without the wish restarts the wait.
        m_SwapSince = -1;
    } else if (m_SwapSince < 0) {
        m_SwapSince = now;
    }
    if (swap && now - m_SwapSince >= r && canSwipe) {
        Swipe(platform::InputQueue::Swipe::Left, now);
        m_SwapSince = -1;
        // The wait belonged to the weapon being put away.
        m_EmptySince = -1;
        return;
    }

    if (IsEndless(*active)) return;
    const bool empty = active->RemainShootCount() <= 0;
    if (!empty) {
        m_EmptySince = -1;
    } else if (m_EmptySince < 0) {
        m_EmptySince = now;
    }
    if (empty && now - m_EmptySince >= r && canSwipe) {
        // The wait is left running, so the swipe is repeated after each pause while the magazine
        // stays empty.
        Swipe(platform::InputQueue::Swipe::Up, now);
        return;
    }

    // A lull: top the magazine up, once.
    if (target) {
        m_QuietSince = -1;
        m_QuietReloaded = false;
    } else if (m_QuietSince < 0) {
        m_QuietSince = now;
    }
    if (!target && !m_QuietReloaded && now - m_QuietSince >= r && canSwipe &&
        active->RemainShootCount() < active->MagazineShootCount()) {
        Swipe(platform::InputQueue::Swipe::Up, now);
        m_QuietReloaded = true;
    }
}

void HumanPlayer::RunFrame(platform::Scene&) {
    MainGameManager* driver = m_Driver;
    if (!driver || driver->State() != MainGameManager::GameState::Playing ||
        driver->SelectLevel() == ElevatorController::c_LobyLevel) {
        Idle();
        return;
    }
    const double now = platform::Time::Now();
    const double dt = platform::Time::DeltaTime();
    Perceive(now);
    const Known* target = ChooseTarget(now);
    Weapons(*driver, target, now);
    if (!target) {
        // Comes after Weapons(), so that a lull can still be used to reload or put a short weapon
        // away.
        Hold(false);
        return;
    }

    if (!m_Raycaster) return;
    // The error wanders about the point meant, keeping its spread.
    Wander(dt);
    // Taken once, after the error has moved: Turn() and the check below must use the same angles,
    // or the player would judge its aim against another point.
    const Angles meant = Meant(m_Raycaster->RayOrigin().Position(), AimPoint(*target));
    Turn(meant, dt);
    // On target as far as the player can tell: the head points where it means.
    const bool onTarget = AngleTo(meant) < c_OnTargetDeg;
    bool inReach = true;
    if (const WeaponController* weapon = driver->ActiveWeaponController(); weapon && IsShortRange(*weapon))
        inReach = glm::distance(target->enemy->GetTransform().Position(), weapon->GetTransform().Position()) <
                  Reach(*weapon);
    // Releases the touchpad while the head is still turning to a new target or a short weapon
    // cannot reach it.
    Hold(onTarget && inReach);
}

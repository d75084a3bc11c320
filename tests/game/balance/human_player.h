// A player with a person's limits, for measuring how hard the floors are.
//
// The built-in player aims at the nearest head in every frame, which no one
// can do. This one plays the battle through the same input path as a person
// (the tracked head orientation that the gaze ray is cast along, touchpad
// presses, releases and swipes), with these limits:
//   - it notices what happens a reaction time late: an enemy that appears, an
//     enemy that starts to die, an empty magazine, a weapon that would serve
//     better now;
//   - its head turns no faster than a turn speed;
//   - its aim is off by an error that wanders about the point it means, a few
//     degrees, so far targets and heads are often missed;
//   - it goes for the head only in a share of its engagements, else for the
//     body's middle;
//   - it holds the touchpad while it believes it is on target (its head points
//     where it means to aim) and, with a short-range weapon, only while the
//     target is within the weapon's reach.
// It fights the enemy nearest to it, changing only for one clearly nearer;
// swaps to a short-range sub weapon when its target is within that weapon's
// reach and back when the target is out of it; reloads an empty magazine, and
// reloads a used one when no enemy is about.
//
// Players differ, and one player differs from day to day: each battle is given
// its player's form, from poor to good, and the limits lie between the two ends
// of Form accordingly (a good player reacts sooner, turns faster, aims closer
// and goes for the head more often).
//
// It reads what a person sees (enemies and where they stand, whether they are
// dying, the weapon's rounds) and never calls into the game to act.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/device/input_queue.h"

namespace platform {
class GazeRaycaster;
class SceneObject;
class Transform;
}  // namespace platform

class EnemyController;
class LevelManager;
class MainGameManager;
class PlayerController;
class WeaponController;

class HumanPlayer : public platform::FrameSystem {
public:
    // The defaults are those of a player in middling form.
    struct Limits {
        double reactionSec = 0.28;
        double turnDegPerSec = 210.0;
        // Standard deviation of the aim error about each axis, in degrees, and
        // how long the error takes to wander off (its correlation time).
        double aimErrorDeg = 2.5;
        double aimWanderSec = 0.3;
        // Share of engagements aimed at the head.
        double headShotShare = 0.3;
    };
    // The limits of a player in poor form and in good form.
    struct Form {
        Limits poor{0.40, 150.0, 4.0, 0.3, 0.05};
        Limits good{0.16, 270.0, 1.0, 0.3, 0.55};
    };
    // The limits of a player of form `form`, from 0 (poor) to 1 (good).
    static Limits Between(const Form& range, double form);

    // The head believes it is on target within this angle of the point it means.
    static constexpr double c_OnTargetDeg = 2.0;
    // Another enemy must be this much nearer (metres) to draw the aim away.
    static constexpr double c_SwitchMargin = 0.75;
    // Pause after a swipe before the next one, seconds.
    static constexpr double c_SwipePause = 1.0;

    explicit HumanPlayer(platform::InputQueue& input) : m_Input(input) {}

    // Before each run: the range of forms, this run's form (0 poor to 1 good),
    // the seed of the player's own randomness, and whether the player swaps
    // weapons at all (a player trying one weapon keeps to it).
    void Reset(const Form& range, double form, std::uint64_t seed, bool swaps = true);
    // This run's form, from 0 (poor) to 1 (good), and its limits.
    double CurrentForm() const { return m_Form; }
    const Limits& CurrentLimits() const { return m_Limits; }

    platform::FramePhase Phase() const override { return platform::FramePhase::Input; }
    void RunFrame(platform::Scene& scene) override;
    void OnSceneActivated(platform::Scene& scene) override;
    void OnSceneUnloading(platform::Scene& scene) override;

private:
    struct Known {
        EnemyController* enemy = nullptr;
        const platform::Transform* head = nullptr;
        const platform::Transform* body = nullptr;
        double seenAt = 0;
        double dyingSince = -1;  // when it was first seen dying
    };

    void OnEnemySpawned(platform::SceneObject& object, int kind);
    void Perceive(double now);
    bool Perceived(const Known& k, double now) const;
    const Known* ChooseTarget(double now);
    platform::Vector3 AimPoint(const Known& k) const;
    // Head directions, in degrees: yaw about the vertical (0 ahead, the
    // front door), pitch up from the level.
    struct Angles {
        double yaw;
        double pitch;
    };
    void Wander(double dt);
    Angles Meant(const platform::Vector3& eye, const platform::Vector3& point) const;
    double AngleTo(const Angles& meant) const;
    void Turn(const Angles& meant, double dt);
    void Hold(bool held);
    void Swipe(platform::InputQueue::Swipe direction, double now);
    void Weapons(MainGameManager& driver, const Known* target, double now);
    void Idle();

    platform::InputQueue& m_Input;
    Limits m_Limits;
    double m_Form = 0.5;
    bool m_Swaps = true;
    std::mt19937_64 m_Random;
    std::normal_distribution<double> m_Normal;
    std::uniform_real_distribution<double> m_Unit;

    // The scene's driver, gaze ray and floor script, found when it becomes active.
    MainGameManager* m_Driver = nullptr;
    const platform::GazeRaycaster* m_Raycaster = nullptr;
    LevelManager* m_Levels = nullptr;
    const PlayerController* m_Player = nullptr;
    // Every enemy instance the floor has spawned, once each.
    std::vector<EnemyController*> m_Spawned;
    std::vector<Known> m_Known;
    EnemyController* m_Target = nullptr;
    bool m_AimHead = false;
    double m_ErrorYaw = 0, m_ErrorPitch = 0;  // degrees
    double m_Yaw = 0, m_Pitch = 0;            // where the head points, degrees
    bool m_Held = false;
    double m_LastSwipe = -1e9;
    double m_EmptySince = -1;  // the active weapon's magazine ran dry
    double m_SwapSince = -1;   // the other weapon would serve better
    double m_QuietSince = -1;  // no enemy about
    bool m_QuietReloaded = false;
};

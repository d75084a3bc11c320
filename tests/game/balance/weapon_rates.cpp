/*
 * Measures a weapon's sustained fire by running it alone in a temporary scene at a fixed time
 * step. Trigger attempts a shot in every frame, and Recorder notes the frame numbers of the shots
 * and reloads that really happen. Measure steps the engine until enough cycles are recorded, then
 * turns frame differences into seconds and rates. How long it runs and which frames it counts
 * depend on whether the weapon never reloads, loads shell by shell or empties a magazine.
 */
#include "weapon_rates.h"

#include <cstdint>
#include <limits>

#include "game/scenes/weapon_objects.h"
#include "game/weapons/weapon_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/gaze/instance_pool.h"

namespace {

using platform::Time;

// Plays the run driver's part: a shot attempt in every frame, after the
// weapon's own per-frame step (it is created after the weapon).
class Trigger : public platform::Component {
public:
    // Null until Measure has initialised the weapon, so no shot is attempted before it has its
    // statistics.
    WeaponController* weapon = nullptr;

protected:
    void OnUpdate() override {
        if (weapon) weapon->Fire(nullptr, nullptr, m_NoEffects);
    }

private:
    std::vector<platform::InstancePool*> m_NoEffects;
};

// Keeps whole frame numbers, so differences are exact until they are scaled by the time step. The
// handlers ignore which weapon raised the event, which works because the scene holds just one.
struct Recorder {
    std::vector<std::uint64_t> shots;
    std::vector<std::uint64_t> reloads;
    void Shot(WeaponController&) { shots.push_back(Time::FrameCount()); }
    void Reload(WeaponController&) { reloads.push_back(Time::FrameCount()); }
};

// Long enough for any sensible weapon to show its whole cycle several times.
constexpr double c_EndlessSeconds = 30.0;
constexpr std::size_t c_EndlessShots = 16;
constexpr double c_MagazineLimitSeconds = 600.0;
// Four reloads enclose three whole cycles.
constexpr std::size_t c_MagazineReloads = 4;
constexpr double c_ShellSeconds = 120.0;

}  // namespace

WeaponRate WeaponRates::Measure(const WeaponGradeData& grade, int hz) {
    const double dt = 1.0 / hz;
    // The engine goes first, while its systems still exist.
    platform::AnimationSystem animation;
    platform::Engine engine;
    engine.AddSystem(animation);

    WeaponController* weapon = nullptr;
    Trigger* trigger = nullptr;
    engine.RegisterScene("weapon-rate", [&](platform::Scene& scene) {
        platform::SceneObject& gun = scene.CreateObject("Gun");
        platform::InstancePool& flashes = WeaponObjects::BuildMuzzleFlashPool(scene, gun, grade.weapon_id);
        weapon =
            WeaponObjects::BuildWeapon(scene, grade.weapon_id, gun, flashes).GetComponent<WeaponController>();
        trigger = &scene.CreateObject("Trigger").AddComponent<Trigger>();
    });
    engine.StartScene("weapon-rate");

    Recorder recorder;
    WeaponController::ShotFired.Subscribe<&Recorder::Shot>(&recorder);
    WeaponController::ReloadStarted.Subscribe<&Recorder::Reload>(&recorder);
    weapon->Init(&grade);
    weapon->GetObject().SetActive(true);
    trigger->weapon = weapon;

    // A magazine of the largest int stands for one that never runs dry, so no reload can be waited
    // for.
    const bool endless = weapon->MagazineShootCount() == std::numeric_limits<int>::max();
    const bool shells = !endless && weapon->IsShotgun();
    const std::uint64_t start = Time::FrameCount();
    const auto elapsed = [&] { return static_cast<double>(Time::FrameCount() - start) * dt; };
    for (;;) {
        engine.Step(dt);
        if (endless && (recorder.shots.size() >= c_EndlessShots || elapsed() > c_EndlessSeconds)) break;
        // Timed from the first reload, which leaves the initial full magazine out of the measured
        // stretch.
        if (shells && !recorder.reloads.empty() &&
            static_cast<double>(Time::FrameCount() - recorder.reloads.front()) * dt >= c_ShellSeconds)
            break;
        if (!endless && !shells && recorder.reloads.size() >= c_MagazineReloads) break;
        // Ends the run for a weapon that never meets its own condition; the rates then come from
        // whatever was recorded.
        if (elapsed() > c_MagazineLimitSeconds) break;
    }
    // The recorder is a local that the static events point to, so it must be removed before this
    // function returns.
    WeaponController::ShotFired.Unsubscribe<&Recorder::Shot>(&recorder);
    WeaponController::ReloadStarted.Unsubscribe<&Recorder::Reload>(&recorder);

    WeaponRate rate;
    rate.weaponID = grade.weapon_id;
    rate.grade = grade.grade;
    rate.hz = hz;
    const auto& shots = recorder.shots;
    if (shots.size() >= 2) rate.intervalFrames = static_cast<int>(shots[1] - shots[0]);

    // Shots fired after frame `from` and before frame `to`, per second.
    const auto perSecond = [&](std::uint64_t from, std::uint64_t to) {
        std::size_t count = 0;
        for (const std::uint64_t s : shots)
            count += s > from && s < to ? 1 : 0;
        // An empty span gives 0 instead of a division by zero, as when only one reload was seen.
        // For example, 60 shots between reloads at frames 100 and 700 at 60 Hz are 60 / 10 s = 6
        // per second.
        return to > from ? static_cast<double>(count) / (static_cast<double>(to - from) * dt) : 0.0;
    };
    if (endless) {
        // Shots are divided by the gaps between them: 16 shots over 150 frames at 60 Hz are 15 /
        // 2.5 s = 6 per second.
        if (shots.size() >= 2)
            rate.shotsPerSecond = static_cast<double>(shots.size() - 1) /
                                  (static_cast<double>(shots.back() - shots.front()) * dt);
    } else if (!recorder.reloads.empty()) {
        // Counting starts here for both kinds. The shell case ends one past the current frame
        // because the upper bound is exclusive and a shot in the last frame must count.
        const std::uint64_t first = recorder.reloads.front();
        // The frame of a reload fires nothing, so counting strictly between
        // two reloads takes exactly the magazines emptied in between.
        rate.shotsPerSecond =
            shells ? perSecond(first, Time::FrameCount() + 1) : perSecond(first, recorder.reloads.back());
        // The first shot after the first reload ends the reload time; without one it stays 0.
        for (const std::uint64_t s : shots) {
            if (s <= first) continue;
            rate.reloadSeconds = static_cast<double>(s - first) * dt;
            break;
        }
    }
    rate.bodyDps = rate.shotsPerSecond * grade.damage_power;
    return rate;
}

std::vector<WeaponRate> WeaponRates::MeasureAll(const std::vector<WeaponGradeData>& grades,
                                                const std::vector<int>& rates) {
    std::vector<WeaponRate> out;
    out.reserve(grades.size() * rates.size());
    for (const WeaponGradeData& grade : grades)
        for (const int hz : rates)
            out.push_back(Measure(grade, hz));
    return out;
}

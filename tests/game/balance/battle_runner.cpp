/*
 * Plays a battle by writing its setup into the in-memory store, seeding the random generators,
 * starting the main scene and stepping the engine at a fixed time step until an outcome or the
 * time limit. While the engine steps, the game's signals land in a tally that writes through a
 * pointer into the result of the running battle. The tally is therefore pointed at a new result
 * before each scene starts, and the signals of scene objects are subscribed again for each battle.
 * The results of a cell are then reduced to rates, shares and a median.
 */
#include "battle_runner.h"

#include <fmt/format.h>

#include <algorithm>

#include "game/floors/enemy_controller.h"
#include "game/floors/level_manager.h"
#include "game/flow/main_game_manager.h"
#include "game/player/player_controller.h"
#include "game/save/save_data.h"
#include "game/scenes/game_setup.h"
#include "game/weapons/weapon_controller.h"
#include "platform/animation/animation_system.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/stored_settings.h"
#include "platform/device/input_queue.h"
#include "platform/device/tracked_devices.h"
#include "platform/device/tracking_space.h"
#include "platform/gaze/gaze_input.h"
#include "platform/gaze/gaze_raycaster.h"
#include "platform/physics/physics_system.h"

namespace {

using State = MainGameManager::GameState;

// Counts what a battle's result reports, from the game's own signals.
struct Tally {
    BattleResult* result = nullptr;
    MainGameManager* driver = nullptr;
    // Enemies whose Damaged signal is already subscribed in this battle. An object that spawns a
    // second time is found here and skipped, as a second subscription would count each of its hits
    // twice.
    std::vector<EnemyController*> followed;

    void Strike(PlayerController&, float) { ++result->strikes; }
    void Shot(WeaponController&) { ++result->shots; }
    void Spawned(platform::SceneObject& object, int) {
        auto* enemy = object.GetComponent<EnemyController>();
        if (!enemy || std::find(followed.begin(), followed.end(), enemy) != followed.end()) return;
        enemy->Damaged.Subscribe<&Tally::Hit>(this);
        followed.push_back(enemy);
    }
    void Hit(EnemyController&, float damage, float) {
        ++result->hits;
        // The weapon doubles the damage of a head hit.
        const WeaponController* weapon = driver ? driver->ActiveWeaponController() : nullptr;
        // Body hits deal the weapon's power and head hits twice that, so the threshold lies
        // halfway: at power 30 a body hit of 30 stays below 45 and a head hit of 60 passes it.
        if (weapon && damage > weapon->DamagePower() * 1.5f) ++result->headHits;
    }
};

// Scrambles a seed so that neighbouring inputs give unrelated outputs. The step is reversible, so
// different inputs never collide, and the added constant keeps zero from mapping to zero.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

// The order of the members matters: the input queue comes before the player that refers to it, and
// the engine comes last so that it is destroyed while the systems registered with it still exist.
struct BattleRunner::Systems {
    Tally tally;
    platform::InputQueue input;
    HumanPlayer player{input};
    platform::TrackingSystem tracking;
    platform::GazeSystem gaze;
    platform::PhysicsSystem physics;
    platform::AnimationSystem animation;
    platform::AudioSystem audio;
    platform::Engine engine;
};

BattleRunner::BattleRunner(int hz) : m_Systems(std::make_unique<Systems>()), m_Dt(1.0 / hz) {
    Systems& s = *m_Systems;
    platform::GazeInput::Attach(s.input);
    platform::TrackedDevices::Reset();
    // The player's aim first, then the tracked poses, the gaze ray and the
    // touchpad, so that a press acts on this frame's gaze target.
    s.engine.AddSystem(s.player);
    s.engine.AddSystem(s.tracking);
    s.engine.AddSystem(s.gaze);
    s.engine.AddSystem(s.input);
    s.engine.AddSystem(s.physics);
    s.engine.AddSystem(s.animation);
    s.engine.AddSystem(s.audio);
    RegisterGame(s.engine);
    // This signal is shared by all weapons rather than owned by a scene object, so one
    // subscription serves every battle. Play assigns to the tally in place, which keeps this
    // address valid.
    WeaponController::ShotFired.Subscribe<&Tally::Shot>(&s.tally);
}

BattleRunner::~BattleRunner() {
    // The signal outlives the runner and must let go of the tally before m_Systems frees it.
    WeaponController::ShotFired.Unsubscribe<&Tally::Shot>(&m_Systems->tally);
}

std::uint64_t BattleRunner::SeedFor(std::uint64_t base, int floor, const std::string& loadout, int run) {
    // FNV-1a of the loadout's name: the same on every platform.
    std::uint64_t name = 0xcbf29ce484222325ull;
    for (const char c : loadout)
        name = (name ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    // Floor and name each go in before a further Mix, so they cannot cancel each other out. The
    // run is added last, without mixing, which gives each run of a cell a different seed.
    return Mix(Mix(Mix(base) ^ static_cast<std::uint64_t>(floor)) ^ name) ^ static_cast<std::uint64_t>(run);
}

std::vector<BattleResult> BattleRunner::PlayCell(int floor, const Loadout& loadout,
                                                 const HumanPlayer::Form& range, int runs, std::uint64_t seed,
                                                 const std::function<void()>& done) {
    std::vector<BattleResult> results;
    results.reserve(static_cast<std::size_t>(runs));
    for (int run = 0; run < runs; ++run) {
        // The middle of each of `runs` equal slices: four runs give 0.125, 0.375, 0.625 and 0.875,
        // never the extremes 0 and 1.
        const double form = (run + 0.5) / runs;
        results.push_back(Play(floor, loadout, range, form, SeedFor(seed, floor, loadout.name, run)));
        if (done) done();
    }
    return results;
}

BattleResult BattleRunner::Play(int floor, const Loadout& loadout, const HumanPlayer::Form& range,
                                double form, std::uint64_t seed) {
    Systems& s = *m_Systems;
    platform::StoredSettings& store = platform::StoredSettings::Get();
    // Clears what the previous battle saved, so that nothing carries over into this one.
    store.ResetInMemory();
    store.SetInt(SaveData::TitleTutorialStatusKey, 1);
    store.SetInt(SaveData::LobyTutorialStatusKey, 1);
    store.SetInt(SaveData::BattleTutorialStatusKey, 1);
    store.SetInt(SaveData::CurrentLevelKey, floor);
    store.SetInt(SaveData::ProgressLevelKey, floor);
    store.SetInt(SaveData::NextLoadLevelKey, floor);
    store.SetInt(SaveData::MainWeaponIDKey, loadout.mainWeaponID);
    store.SetInt(SaveData::SubWeaponIDKey, loadout.subWeaponID);
    for (std::size_t i = 0; i < loadout.grades.size(); ++i)
        store.SetInt(fmt::format("Weapon{}Grade", i + 1), loadout.grades[i]);

    platform::Random::Seed(seed);
    // The player gets a mixed seed, so its random draws do not follow the engine's.
    s.player.Reset(range, form, Mix(seed), loadout.swaps);
    BattleResult result;
    result.form = s.player.CurrentForm();
    // Set before the scene starts, with no enemies followed; the driver is filled in once the
    // scene exists.
    s.tally = Tally{&result, nullptr, {}};
    s.engine.StartScene("main");
    platform::Scene& scene = *s.engine.ActiveScene();
    MainGameManager* driver = scene.FindObjectOfType<MainGameManager>();
    s.tally.driver = driver;
    if (auto* player = scene.FindObjectOfType<PlayerController>())
        player->Damaged.Subscribe<&Tally::Strike>(&s.tally);
    if (auto* levels = scene.FindObjectOfType<LevelManager>())
        levels->EnemySpawned.Subscribe<&Tally::Spawned>(&s.tally);

    const double begin = platform::Time::Now();
    // Negative until the first Playing frame, which keeps the time before the battle out of its
    // seconds.
    double battleStart = -1;
    for (;;) {
        s.engine.Step(m_Dt);
        const double now = platform::Time::Now();
        const State state = driver ? driver->State() : State::None;
        if (state == State::Playing && battleStart < 0) battleStart = now;
        // Checked before the time limit, so an outcome on the very frame that passes the limit
        // still counts.
        if (state == State::GameOver || state == State::Result) {
            result.cleared = state == State::Result;
            break;
        }
        // Counted from the start of the scene, so a battle that never reaches Playing, or a scene
        // without a driver, ends here too.
        if (now - begin > c_TimeLimitSec) {
            result.timedOut = true;
            break;
        }
    }
    result.seconds = battleStart < 0 ? 0 : platform::Time::Now() - battleStart;
    if (const auto* player = scene.FindObjectOfType<PlayerController>())
        result.hpLeft = std::max(0.0f, player->PlayerHp());
    return result;
}

CellSummary Summarize(const std::vector<BattleResult>& results) {
    CellSummary s;
    s.runs = static_cast<int>(results.size());
    std::vector<double> clearSeconds;
    long shots = 0, hits = 0, heads = 0, strikes = 0;
    double hp = 0;
    for (const BattleResult& r : results) {
        s.timeouts += r.timedOut ? 1 : 0;
        shots += r.shots;
        hits += r.hits;
        heads += r.headHits;
        strikes += r.strikes;
        // The totals above take in lost and timed-out battles; the clear time and hit points below
        // come from cleared ones alone.
        if (!r.cleared) continue;
        ++s.clears;
        clearSeconds.push_back(r.seconds);
        hp += r.hpLeft;
    }
    if (s.runs > 0) {
        s.clearRate = static_cast<double>(s.clears) / s.runs;
        s.meanStrikes = static_cast<double>(strikes) / s.runs;
    }
    if (!clearSeconds.empty()) {
        std::sort(clearSeconds.begin(), clearSeconds.end());
        const std::size_t n = clearSeconds.size();
        // An even count takes the mean of the middle two: 40, 50, 70 and 90 seconds give 60.
        s.medianClearSeconds =
            n % 2 ? clearSeconds[n / 2] : (clearSeconds[n / 2 - 1] + clearSeconds[n / 2]) / 2;
        s.meanHpLeft = hp / static_cast<double>(n);
    }
    // A share of the totals, so battles with more shots weigh more: 9 hits of 10 and 45 of 90 give
    // 0.54, not 0.7.
    if (shots > 0) s.hitShare = static_cast<double>(hits) / static_cast<double>(shots);
    if (hits > 0) s.headShare = static_cast<double>(heads) / static_cast<double>(hits);
    return s;
}

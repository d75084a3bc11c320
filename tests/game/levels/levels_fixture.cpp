/*
 * Sets up and tears down a playable elevator scene around scripted floors and records what the
 * floor script does. SetUp points the text resources at a per-process scratch folder, builds the
 * scene and subscribes two handlers. A test then writes a script, calls Load, and steps the
 * engine. Load finishes the loading routine with the battle loop switched off, aligns the frame
 * counter, and only then lets the loop advance the script. Door commands and spawns arrive through
 * the handlers and land in `executed`, stamped with frames counted from that start.
 */
#include <unistd.h>

#include "levels_fixture.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

#include "game/floors/enemy_controller.h"
#include "game/player/player_prefab.h"
#include "game/scenes/animator_content.h"
#include "game/scenes/enemy_prefabs.h"
#include "platform/animation/animator.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/data/stored_settings.h"
#include "platform/data/text_resources.h"
#include "platform/gaze/instance_pool.h"

using platform::Scene;

void LevelsTest::SetUp() {
    // Seeded before the scene is built, so the random sequence starts from the same point in each
    // test.
    platform::Random::Seed(11);
    platform::Log::SetEchoToStderr(false);
    platform::StoredSettings::Get().ResetInMemory();
    // Kept so that TearDown can put the resources root back for whatever runs next in this
    // process.
    previousRoot = platform::TextResources::Root();
    // One folder per process: CTest runs the tests of this file side by side.
    scratch = std::filesystem::temp_directory_path() / fmt::format("levels_tests_{}", ::getpid());
    // A folder left by an earlier process with the same id must go first: creating the symlinks
    // below throws if their names already exist.
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "Level");
    // Linked, not copied. remove_all in TearDown deletes the link itself and does not follow it
    // into the source assets.
    std::filesystem::create_directory_symlink(std::filesystem::path(ES_SOURCE_ASSETS_DIR) / "Look",
                                              scratch / "Look");
    std::filesystem::create_directory_symlink(std::filesystem::path(ES_SOURCE_ASSETS_DIR) / "models",
                                              scratch / "models");
    platform::TextResources::SetRoot(scratch);

    engine.AddSystem(physics);
    engine.AddSystem(animation);
    engine.AddSystem(audio);
    engine.RegisterScene("battle", [this](Scene& s) {
        PlayerPrefab::Build(s);
        std::vector<platform::Animator*> doors;
        auto& elevatorObject = s.CreateObject("Elevator");
        for (const char* name : {"FrontDoor", "BackDoor", "RightDoor", "LeftDoor"}) {
            auto& animator = s.CreateObject(name, elevatorObject).AddComponent<platform::Animator>();
            animator.SetController(AnimatorContent::Door());
            doors.push_back(&animator);
        }
        elevator = &elevatorObject.AddComponent<ElevatorController>();
        ElevatorController::References references;
        references.elevatorAnimatorList = doors;
        elevator->SetReferences(std::move(references));
        // Pools are added in kind order, so the index in `pools` equals the kind's number.
        for (int kind = 0; kind < EnemyPrefabs::c_KindCount; ++kind) {
            const auto k = static_cast<EnemyPrefabs::Kind>(kind);
            auto& pool = s.CreateObject(std::string("Pool") + EnemyPrefabs::Name(k))
                             .AddComponent<platform::InstancePool>();
            pool.SetPrefab(EnemyPrefabs::Prefab(k));
            pools.push_back(&pool);
        }
        auto& manager = s.CreateObject("LevelManager");
        level = &manager.AddComponent<LevelManager>();
        level->SetReferences(elevator, pools);
        loop = &manager.AddComponent<BattleLoop>();
        loop->level = level;
    });
    engine.StartScene("battle");
    // This event is reached through the class, not an instance, so it outlives the fixture and
    // TearDown has to unsubscribe from it.
    ElevatorController::DoorCommanded.Subscribe<&LevelsTest::OnDoor>(this);
    level->EnemySpawned.Subscribe<&LevelsTest::OnSpawn>(this);
}

void LevelsTest::TearDown() {
    ElevatorController::DoorCommanded.Unsubscribe<&LevelsTest::OnDoor>(this);
    platform::TextResources::SetRoot(previousRoot);
    std::filesystem::remove_all(scratch);
    platform::Log::SetEchoToStderr(true);
}

void LevelsTest::WriteScript(int levelNumber, std::string_view text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // reads it. Level 3 becomes level_03.json.
    std::ofstream(scratch / fmt::format("Level/level_{:02d}.json", levelNumber)) << text;
}

void LevelsTest::WriteActions(int levelNumber, std::string_view actionsJson) {
    // Doubled braces are fmt's escape for single ones. Empty actions give {"actions": []}.
    WriteScript(levelNumber, fmt::format(R"({{"actions": [{}]}})", actionsJson));
}

void LevelsTest::Load(int levelNumber) {
    // Switched off first, because the steps below would otherwise advance the script during
    // loading.
    loop->running = false;
    const platform::RoutineHandle loading = level->StartRoutine(level->InitializeLoadLevel(levelNumber));
    for (int i = 0; i < 5 && !loading.IsDone(); ++i)
        Step();
    // A failure here returns from Load only; the calling test carries on.
    ASSERT_TRUE(loading.IsDone());
    // With an interval of 30, a count of 47 steps on to 60, and a count of 60 stays put.
    while (platform::Time::FrameCount() % LevelManager::c_ExamineFrameInterval != 0)
        Step();
    startFrame = platform::Time::FrameCount();
    // Drops anything recorded while loading, whose frames would refer to the previous start.
    executed.clear();
    loop->running = true;
}

std::uint64_t LevelsTest::Frame() const {
    return platform::Time::FrameCount() - startFrame;
}

std::vector<EnemyController*> LevelsTest::AliveEnemies() const {
    std::vector<EnemyController*> alive;
    for (platform::SceneObject* object : level->MadeEnemies()) {
        auto* enemy = object->GetComponent<EnemyController>();
        // Inactive and dying enemies are left out, and the search keeps an enemy listed twice from
        // being returned twice.
        if (object->ActiveInHierarchy() && enemy->State() != EnemyController::ActionState::Die &&
            std::find(alive.begin(), alive.end(), enemy) == alive.end())
            alive.push_back(enemy);
    }
    return alive;
}

void LevelsTest::OnDoor(ElevatorController&, ElevatorController::DoorType type, bool open) {
    executed.push_back({Frame(), fmt::format("door {} {}", static_cast<int>(type), open ? "open" : "close")});
}

void LevelsTest::OnSpawn(platform::SceneObject&, int kind) {
    executed.push_back({Frame(), fmt::format("spawn {}", kind)});
}

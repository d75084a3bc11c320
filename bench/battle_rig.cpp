/*
 * Builds a headless game in a throwaway folder, drives it frame by frame into the battle, and then
 * keeps a fixed crowd of enemies on the field for measuring. The constructor prepares assets,
 * settings and engine systems, starts the main scene and collects its enemy pools and tracked
 * head. Field draws enemies from those pools and records their starting points, which Rewind uses
 * to put them back. Step turns the head towards the chosen target before each engine frame. The
 * log, random seed, text resources, settings and gaze look are shared by the whole process, so
 * creating a rig changes them for everything else in it.
 */
#include "bench/battle_rig.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "game/floors/enemy_controller.h"
#include "game/flow/main_game_manager.h"
#include "game/lobby/elevator_controller.h"
#include "game/save/save_data.h"
#include "game/scenes/game_setup.h"
#include "platform/animation/animator.h"
#include "platform/app/gaze_look.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/data/stored_settings.h"
#include "platform/data/text_resources.h"
#include "platform/device/application_data.h"
#include "platform/device/tracked_devices.h"
#include "platform/device/tracking_space.h"
#include "platform/gaze/gaze_input.h"
#include "platform/gaze/instance_pool.h"
#include "platform/physics/collider.h"

#ifndef ES_SOURCE_ASSETS_DIR
#error "ES_SOURCE_ASSETS_DIR must name the source assets folder"
#endif

namespace {

// Frames the flow may take from the scene start to the battle loop (elevator
// trip included) before the rig gives up.
constexpr int c_MaxFramesToBattle = 60 * 60;
// Life that no measurement shoots away.
constexpr float c_EnduringLife = 1.0e9f;

// mkdtemp replaces the six X characters inside the string itself, so each rig gets a folder of its
// own.
std::filesystem::path MakeRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "es-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

// Depth first, with the parent tested before its children, so the first match in hierarchy order
// wins and the root itself can be the answer. Null when no name matches.
platform::SceneObject* FindNamed(platform::SceneObject& root, std::string_view name) {
    if (root.Name() == name) return &root;
    for (platform::Transform* child : root.GetTransform().Children())
        if (platform::SceneObject* found = FindNamed(child->GetObject(), name)) return found;
    return nullptr;
}

}  // namespace

// Expects a fresh root: the links and the single file copy throw if their destination already
// exists. Only levels 1 and 99 end up in the Level folder.
std::filesystem::path BattleRig::MakeAssets(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    const fs::path source = ES_SOURCE_ASSETS_DIR;
    const fs::path assets = root / "assets";
    fs::create_directories(assets / "Level");
    fs::copy(source / "Weapon", assets / "Weapon", fs::copy_options::recursive);
    fs::copy(source / "audio", assets / "audio", fs::copy_options::recursive);
    // The shipped models and looks, as they are.
    fs::create_directory_symlink(source / "models", assets / "models");
    // A link keeps its target path as given, so a relative source folder would be looked up from
    // the link's own place; the source path has to be absolute.
    fs::create_directory_symlink(source / "Look", assets / "Look");
    fs::copy_file(source / "Level" / "level_99.json", assets / "Level" / "level_99.json");
    // The holding floor: the front door opens, and the script's only other
    // action lies so far ahead that the floor is never used up, so the field
    // holds exactly what the rig puts on it.
    std::ofstream(assets / "Level" / "level_01.json") << R"({"actions": [
  {"type": 1, "index": 0, "pos_x": 0, "pos_y": 0, "pos_z": 0, "action_time": 0, "done": false},
  {"type": 2, "index": 0, "pos_x": 0, "pos_y": 0, "pos_z": 0, "action_time": 1e12, "done": false}
]}
)";
    return assets;
}

// Resources, seed and stored settings are all in place before StartScene, because the scene's flow
// starts from them.
BattleRig::BattleRig(bool enterBattle) : m_Root(MakeRoot()) {
    platform::Log::SetStderrLevel(platform::LogLevel::Error);
    platform::TextResources::SetRoot(MakeAssets(m_Root));
    platform::Random::Seed(7);
    const std::filesystem::path data = m_Root / "data";
    platform::ApplicationData::SetFolder(data);
    platform::ApplicationData::Create(data);
    platform::StoredSettings& store = platform::StoredSettings::Get();
    store.Open(data);
    store.SetInt(SaveData::TitleTutorialStatusKey, 1);
    store.SetInt(SaveData::LobyTutorialStatusKey, 1);
    store.SetInt(SaveData::BattleTutorialStatusKey, 1);
    store.SetInt(SaveData::CurrentLevelKey, ElevatorController::c_LobyLevel);
    // Floor 1 is the holding floor written by MakeAssets; 0 leaves the run in floor selection.
    store.SetInt(SaveData::NextLoadLevelKey, enterBattle ? 1 : 0);

    platform::GazeInput::Attach(m_Input);
    platform::TrackedDevices::Reset();
    platform::GazeLook& look = platform::GazeLook::Get();
    look.Release();
    m_Engine.AddSystem(look);
    m_Engine.AddSystem(m_Tracking);
    m_Engine.AddSystem(m_Gaze);
    m_Engine.AddSystem(m_Input);
    m_Engine.AddSystem(m_Physics);
    m_Engine.AddSystem(m_Animation);
    m_Engine.AddSystem(m_Audio);
    m_Trace = std::make_unique<platform::EngineTrace>(m_Engine);
    RegisterGame(m_Engine);
    m_Engine.StartScene("main");
    // Without a battle m_Pools stays empty and m_Head null, so Field must not be asked for enemies
    // on such a rig: it picks a pool by a remainder of the pool count.
    if (!enterBattle) return;

    for (int frame = 0; frame < c_MaxFramesToBattle; ++frame) {
        // Looked up again each frame, since a scene switch on the way replaces the objects of the
        // old scene.
        const MainGameManager* driver = Driver();
        if (driver && driver->State() == MainGameManager::GameState::Playing &&
            driver->ActiveWeaponController())
            break;
        Step();
    }
    const MainGameManager* driver = Driver();
    if (!driver || driver->State() != MainGameManager::GameState::Playing)
        throw std::runtime_error("the run did not reach the battle");

    platform::Scene& scene = *m_Engine.ActiveScene();
    platform::SceneObject* pools = scene.Find("EnemyPools");
    if (!pools) throw std::runtime_error("the main scene has no EnemyPools");
    for (platform::Transform* child : pools->GetTransform().Children())
        if (auto* pool = child->GetObject().GetComponent<platform::InstancePool>()) m_Pools.push_back(pool);
    if (m_Pools.empty()) throw std::runtime_error("the main scene has no enemy pools");
    const auto* rig = scene.FindObjectOfType<platform::TrackingSpace>();
    m_Head = rig ? rig->Head() : nullptr;
    if (!m_Head) throw std::runtime_error("the main scene has no tracked head");
}

// The gaze look outlives the rig, so it is taken out of the engine before the engine goes.
// remove_all deletes the links without following them, which leaves the source models and looks
// untouched, and the error code keeps a failed removal from throwing here.
BattleRig::~BattleRig() {
    platform::GazeLook::Get().Release();
    m_Engine.RemoveSystem(platform::GazeLook::Get());
    std::error_code ignored;
    std::filesystem::remove_all(m_Root, ignored);
}

MainGameManager* BattleRig::Driver() const {
    platform::Scene* scene = m_Engine.ActiveScene();
    return scene ? scene->FindObjectOfType<MainGameManager>() : nullptr;
}

void BattleRig::AimHead() {
    // Until Field has chosen a target, as during the trip to the battle, the head is left as it
    // is.
    if (!m_Head || !m_Target || !m_Target->ActiveInHierarchy()) return;
    // The middle of the head's collider: its bounding sphere's centre, which
    // the gaze ray's own tests make right after anyway.
    const platform::Vector3 point =
        m_TargetCollider ? m_TargetCollider->BoundingSphere().center : m_Target->GetTransform().Position();
    const platform::Vector3 direction = point - m_Head->Position();
    // Normalizing a direction of almost no length would give no usable rotation.
    if (glm::length(direction) < 1e-4f) return;
    const platform::Quaternion world = platform::math::LookRotation(glm::normalize(direction));
    const platform::Quaternion parent =
        m_Head->Parent() ? m_Head->Parent()->Rotation() : platform::math::Identity();
    // The device orientation is relative to the head's parent, so the parent's rotation is divided
    // out: a parent turned 90 degrees and a wanted heading of 120 about the same axis give 30.
    platform::TrackedDevices::SetHeadOrientation(glm::normalize(glm::inverse(parent) * world));
}

void BattleRig::Step(int frames, double frameSeconds) {
    for (int i = 0; i < frames; ++i) {
        AimHead();
        m_Engine.Step(frameSeconds);
    }
}

void BattleRig::Clear() {
    for (Placed& placed : m_Placed)
        if (placed.object->ActiveSelf()) placed.pool->GiveBack(*placed.object);
    m_Placed.clear();
}

void BattleRig::Place(Placed& placed) {
    EnemyController& enemy = *placed.controller;
    enemy.Init(placed.pool);
    placed.object->GetTransform().SetPosition({placed.x, 0.0f, placed.z});
    if (auto* animator = placed.object->GetComponent<platform::Animator>())
        animator->SetBool(EnemyController::c_WalkAnimationFrag, true);
}

void BattleRig::Field(int count) {
    Clear();
    // The count must not be negative: cast to size_t it would become huge and reserve would throw.
    m_Placed.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        platform::InstancePool* pool = m_Pools[static_cast<std::size_t>(i) % m_Pools.size()];
        platform::SceneObject& object = pool->Take();
        auto* enemy = object.GetComponent<EnemyController>();
        if (!enemy) throw std::runtime_error("an enemy pool gave an object without an enemy");
        // Only the life is replaced; the other values are read back from the enemy, so each kind
        // keeps its own.
        EnemyController::Tuning tuning{c_EnduringLife, enemy->AttackLoopTime(), enemy->AttackForWaitTime(),
                                       enemy->DamagePower(), enemy->AnimationSpeed()};
        enemy->SetTuning(tuning);
        // Ten to a row, from the middle outwards, 0.7 m apart; rows 0.7 m
        // apart, the nearest well out of reach.
        const int column = i % 10;
        // Columns 0, 1, 2, 3 give x = 0, 0.7, -0.7, 1.4, and column 9 gives 3.5. Enemy 23 is
        // column 3 of the third row: x = 1.4, z = 8.4.
        const float x = 0.7f * static_cast<float>((column + 1) / 2) * (column % 2 ? 1.0f : -1.0f);
        const float z = 7.0f + 0.7f * static_cast<float>(i / 10);
        m_Placed.push_back({&object, enemy, pool, x, z});
        Place(m_Placed.back());
    }
    // The first enemy stands in the middle of the nearest row.
    m_Target = m_Placed.empty() ? nullptr : FindNamed(*m_Placed.front().object, "Head");
    m_TargetCollider = m_Target ? m_Target->GetComponent<platform::Collider>() : nullptr;
    // Pushed once per rig and kept down, so later calls to Field don't push again.
    if (!m_Held) {
        m_Input.PushDown();
        m_Held = true;
    }
    // Let the new enemies take their first steps and the trigger settle.
    Step(2);
}

void BattleRig::Settle(int count) {
    Field(count);
    // Field has already stepped 2 frames, so 88 more make the full 90, or 1.5 seconds of game
    // time.
    Step(c_RewindFrames - 2);
    Rewind();
}

// Keeps the same objects and target and steps no frame; the caller's next Step is the first one
// from the starting points.
void BattleRig::Rewind() {
    for (Placed& placed : m_Placed)
        Place(placed);
}

/*
 * Loads a floor's script, runs its timed actions against a level clock and reports when the floor
 * is cleared. InitializeLoadLevel fills the action list, UpdateLevel advances the clock and
 * removes each action as it executes it, and Execute moves a door or spawns an enemy from a pool.
 * IsGameClear needs a script that loaded, an empty action list and no active enemy.
 * UpdateProgressLevel then stores the next level. Spawned enemies are only pointed to; their pools
 * keep them.
 */
#include "game/floors/level_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "game/floors/enemy_controller.h"
#include "game/floors/level_data.h"
#include "game/lobby/elevator_controller.h"
#include "game/save/save_data.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/data/data_error.h"
#include "platform/data/stored_settings.h"
#include "platform/data/text_resources.h"
#include "platform/gaze/instance_pool.h"

namespace {

constexpr int c_DoorCount = 4;
// Spawned instances are recorded for the whole run; room for a long floor so
// that a spawn does not allocate.
constexpr std::size_t c_MakeEnemyReserve = 256;
// Script times are whole milliseconds while the clock is a sum of float frame
// times; an action within this much of the clock counts as due, so that a due
// time the frames land on exactly is not missed by rounding.
constexpr float c_DueToleranceSec = 1e-4f;

}  // namespace

std::string LevelManager::LevelPath(int level) {
    // Pads to two digits: level 3 gives Level/level_03 and level 12 gives Level/level_12.
    return fmt::format("Level/level_{:02d}", level);
}

void LevelManager::SetReferences(ElevatorController* elevatorController,
                                 std::vector<platform::InstancePool*> enemyPools) {
    m_ElevatorController = elevatorController;
    m_EnemyPoolList = std::move(enemyPools);
}

platform::Routine LevelManager::InitializeLoadLevel(int targetLevel) {
    m_LoadedPath = LevelPath(targetLevel);
    m_LevelActionList.clear();
    m_LevelActionPositions.clear();
    // Stays false unless the script parses. A failed load also leaves an empty list, which would
    // otherwise pass for a cleared floor.
    m_IsPlayable = false;
    const std::optional<std::string> text = platform::TextResources::Load(m_LoadedPath);
    if (!text) {
        platform::Log::Error(fmt::format("{}: no such floor script", m_LoadedPath));
    } else {
        platform::Log::Info(*text);
        try {
            LevelData data = LevelData::Parse(m_LoadedPath, *text);
            m_LevelActionList = std::move(data.actions);
            m_IsPlayable = true;
        } catch (const platform::DataError& e) {
            platform::Log::Error(e.what());
        }
    }
    m_LevelActionPositions.reserve(m_LevelActionList.size());
    // Remembers each action's index in the file, since removals shift the list. Once the first
    // action is gone, the entry now at 0 still reports itself as actions[1]. Both lists must be
    // erased in step.
    for (std::size_t i = 0; i < m_LevelActionList.size(); ++i)
        m_LevelActionPositions.push_back(static_cast<int>(i));
    m_MakeEnemyList.reserve(c_MakeEnemyReserve);
    m_SpawnedEnemies.reserve(c_MakeEnemyReserve);
    co_await platform::NextFrame();
}

void LevelManager::UpdateLevel() {
    const float dt = platform::Time::DeltaTime();
    m_LevelTime += dt;
    // With no enemy in sight the frame counts c_EmptyFieldClockFactor times in all, one share
    // having been added above, so the wait for the next action changes by that factor.
    if (!IsDisplayedEnemies()) m_LevelTime += (c_EmptyFieldClockFactor - 1.0f) * dt;
    // The clock moves every frame, but the list is scanned only on every c_ExamineFrameInterval-th
    // one.
    if (platform::Time::FrameCount() % c_ExamineFrameInterval != 0) return;

    const std::size_t count = m_LevelActionList.size();
    for (std::size_t i = 0; i < count; ++i) {
        // An action_time of 1500 is due once the clock reaches 1.4999 seconds. The scan follows
        // list order, so of several due actions the first listed runs, not the earliest.
        if (m_LevelActionList[i].action_time / 1000.0f > m_LevelTime + c_DueToleranceSec) continue;
        // Copied out before the removal: executing never touches the list, but
        // the entry is gone once it is erased.
        const LevelAction action = m_LevelActionList[i];
        const int position = m_LevelActionPositions[i];
        m_LevelActionList.erase(m_LevelActionList.begin() + static_cast<std::ptrdiff_t>(i));
        m_LevelActionPositions.erase(m_LevelActionPositions.begin() + static_cast<std::ptrdiff_t>(i));
        Execute(action, position);
        // One action per scan: two that are due together run in separate scans, and stopping here
        // also avoids walking on through a list that has just shifted.
        return;
    }
}

void LevelManager::Execute(const LevelAction& levelAction, int position) {
    switch (levelAction.Type()) {
        case LevelAction::ActionType::ApperEnemy:
            MakeEnemy(levelAction, position);
            break;
        case LevelAction::ActionType::OpenDoor:
        case LevelAction::ActionType::CloseDoor: {
            // Checked before the cast, because the number comes from the script and may name no
            // door.
            if (levelAction.index < 0 || levelAction.index >= c_DoorCount) {
                ReportBadIndex(position, "door", levelAction.index, c_DoorCount);
                break;
            }
            if (!m_ElevatorController) {
                platform::Log::Error(
                    fmt::format("{}: actions[{}]: no elevator for the door action", m_LoadedPath, position));
                break;
            }
            const auto door = static_cast<ElevatorController::DoorType>(levelAction.index);
            if (levelAction.Type() == LevelAction::ActionType::OpenDoor)
                m_ElevatorController->OpenDoor(door);
            else
                m_ElevatorController->CloseDoor(door);
            break;
        }
        // NONE and unknown types end here. They are already off the list, so they do not hold up
        // the clearing of the floor.
        default:
            break;
    }
}

void LevelManager::MakeEnemy(const LevelAction& levelAction, int position) {
    const int index = levelAction.index;
    // The negative test comes first, since -1 cast to an unsigned size would be a huge number. A
    // null pool counts as missing.
    if (index < 0 || static_cast<std::size_t>(index) >= m_EnemyPoolList.size() || !m_EnemyPoolList[index]) {
        ReportBadIndex(position, "enemy pool", index, m_EnemyPoolList.size());
        return;
    }
    platform::InstancePool* pool = m_EnemyPoolList[static_cast<std::size_t>(index)];
    platform::SceneObject& enemy = pool->Take();
    enemy.GetTransform().SetPosition({levelAction.pos_x, levelAction.pos_y, levelAction.pos_z});
    auto* controller = enemy.GetComponent<EnemyController>();
    if (!controller) {
        platform::Log::Error(fmt::format("{}: actions[{}]: pool {} gives {}, which is no enemy", m_LoadedPath,
                                         position, index, enemy.Path()));
        // Goes straight back, so an object that is no enemy is not left standing on the floor,
        // where it could never be shot.
        pool->GiveBack(enemy);
        return;
    }
    // Must precede the event below, so that listeners meet an enemy with full life that is already
    // walking.
    controller->Init(pool);
    // An instance taken again from its pool may appear here twice, which does no harm to a test
    // for any active one. The list below feeds a count, so there it is entered once.
    m_MakeEnemyList.push_back(&enemy);
    if (std::find(m_SpawnedEnemies.begin(), m_SpawnedEnemies.end(), controller) == m_SpawnedEnemies.end())
        m_SpawnedEnemies.push_back(controller);
    EnemySpawned.Raise(enemy, index);
}

void LevelManager::ReportBadIndex(int position, const char* what, int index, std::size_t count) const {
    platform::Log::Error(fmt::format("{}: actions[{}].index: no {} {} ({} available); the action is skipped",
                                     m_LoadedPath, position, what, index, count));
}

bool LevelManager::IsDisplayedEnemies() const {
    // Dying enemies still count here until their object is switched off.
    for (const platform::SceneObject* enemy : m_MakeEnemyList)
        if (enemy->ActiveInHierarchy()) return true;
    return false;
}

int LevelManager::EnemiesLeft() const {
    int left = 0;
    // Spawns still to come count as enemies left; each comparison adds 1 or 0.
    for (const LevelAction& action : m_LevelActionList)
        left += action.Type() == LevelAction::ActionType::ApperEnemy;
    for (const EnemyController* enemy : m_SpawnedEnemies)
        left += enemy->IsActiveAndEnabled() && enemy->State() != EnemyController::ActionState::Die;
    return left;
}

bool LevelManager::IsGameClear() const {
    if (!m_IsPlayable) return false;
    // An empty field between two waves is not a clear, because later actions are still listed. A
    // script with an empty action list is clear at once.
    if (!m_LevelActionList.empty()) return false;
    return !IsDisplayedEnemies();
}

int LevelManager::GetProgressLevel() const {
    // With nothing stored yet, progress starts at level 1.
    return platform::StoredSettings::Get().GetInt(SaveData::ProgressLevelKey, 1);
}

bool LevelManager::UpdateProgressLevel(int currentLevel) {
    if (!m_IsPlayable) return false;
    // Only clearing the furthest level reached moves progress on. With 3 stored, clearing 3 stores
    // 4, while replaying 2 changes nothing; at c_MaxProgressLevel it stays put.
    if (GetProgressLevel() != currentLevel || currentLevel + 1 > c_MaxProgressLevel) return false;
    platform::StoredSettings& settings = platform::StoredSettings::Get();
    settings.SetInt(SaveData::ProgressLevelKey, currentLevel + 1);
    settings.Flush();
    return true;
}

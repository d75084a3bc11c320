// Runs the script of the selected floor: loads it, advances it against the
// level clock during the battle, opens and closes the elevator's doors,
// spawns enemies from their pools and tells the driver when the floor is
// cleared. It also keeps the stored highest unlocked floor.
//
// The driver calls InitializeLoadLevel once during floor selection, then
// UpdateLevel and IsGameClear once per battle frame, and UpdateProgressLevel
// once on a clear.
#pragma once

#include <string>
#include <vector>

#include "game/floors/level_action.h"
#include "platform/core/component.h"
#include "platform/core/event.h"

namespace platform {
class InstancePool;
class SceneObject;
}  // namespace platform

class ElevatorController;
class EnemyController;

class LevelManager : public platform::Component {
public:
    static constexpr int c_MaxProgressLevel = 10;
    // Actions are examined only on frames whose count is a multiple of this.
    static constexpr int c_ExamineFrameInterval = 30;
    // While no spawned enemy is active the clock runs this many times as fast.
    static constexpr float c_EmptyFieldClockFactor = 6.0f;

    LevelManager() { SetReceivesUpdate(false); }

    // Loads the script of floor `targetLevel` and finishes one frame later.
    // A script that is missing or unreadable is reported as an error and
    // leaves the floor unplayable (see IsPlayable).
    platform::Routine InitializeLoadLevel(int targetLevel);
    // Advances the level clock and executes at most one due action.
    void UpdateLevel();
    // The script is used up and no spawned enemy is active. Never true for an
    // unplayable floor.
    bool IsGameClear() const;
    // The stored highest unlocked floor.
    int GetProgressLevel() const;
    // Unlocks the next floor when `currentLevel` is the highest unlocked one,
    // and flushes the store; true when it did. Does nothing for an unplayable
    // floor.
    bool UpdateProgressLevel(int currentLevel);

    // False after a load whose script was missing or bad: the floor can never
    // be cleared, and the driver should not drop or store anything for it.
    bool IsPlayable() const { return m_IsPlayable; }
    // "Level/level_07": the text resource of a floor, at least two digits.
    static std::string LevelPath(int level);

    // Scene wiring: the elevator that receives the door actions, and one pool
    // per enemy kind (an action's index is the position in this list).
    void SetReferences(ElevatorController* elevatorController,
                       std::vector<platform::InstancePool*> enemyPools);

    // Enemies still to come on this floor: those the script has yet to bring
    // and those that stand and are not dying, for the monitor.
    int EnemiesLeft() const;

    // For observers and tests.
    float LevelTime() const { return m_LevelTime; }
    const std::vector<LevelAction>& PendingActions() const { return m_LevelActionList; }
    const std::vector<platform::SceneObject*>& MadeEnemies() const { return m_MakeEnemyList; }
    const std::string& LoadedPath() const { return m_LoadedPath; }
    // An enemy was spawned: the instance and its pool position (kind).
    platform::Event<platform::SceneObject&, int> EnemySpawned;

private:
    bool IsDisplayedEnemies() const;
    void MakeEnemy(const LevelAction& levelAction, int position);
    void Execute(const LevelAction& levelAction, int position);
    void ReportBadIndex(int position, const char* what, int index, std::size_t count) const;

    ElevatorController* m_ElevatorController = nullptr;
    std::vector<platform::InstancePool*> m_EnemyPoolList;
    float m_LevelTime = 0.0f;
    std::vector<LevelAction> m_LevelActionList;
    // Position of each pending action in the loaded script, for error messages.
    std::vector<int> m_LevelActionPositions;
    std::vector<platform::SceneObject*> m_MakeEnemyList;
    // The enemy controllers spawned so far, each once however often its copy
    // came back from the pool.
    std::vector<const EnemyController*> m_SpawnedEnemies;
    std::string m_LoadedPath;
    bool m_IsPlayable = true;
};

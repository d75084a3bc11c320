// The bottom line of the car's monitor: what the player needs at a glance
// and cannot see otherwise. Once a floor is chosen it names where the car
// is going ("TO 3F", "TO LOBBY") until the car has arrived; in a battle it
// shows the player's hit points and the enemies still to come on the floor
// (those the script has yet to bring and those still standing), the hit
// points turning amber and then red as they fall; in the lobby, once a floor
// is chosen for the next run, that floor.
//
// It reads the run's public state every frame and writes a text only when
// what it shows changes; a steady frame allocates nothing.
#pragma once

#include "platform/core/component.h"

namespace platform {
class Text;
}

class LevelManager;
class MainGameManager;
class PlayerController;

class MonitorStatusController : public platform::Component {
public:
    // Below these shares of the maximum the hit points show amber, then red.
    static constexpr float c_WarnShare = 0.5f;
    static constexpr float c_DangerShare = 0.25f;

    // Scene wiring: the texts of the line.
    struct References {
        platform::Text* destination = nullptr;
        platform::Text* hitPoints = nullptr;
        platform::Text* enemies = nullptr;
    };
    void SetReferences(const References& references) { m_References = references; }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void ShowDestination(int level);
    void ShowBattle(int hitPoints, float share, int enemies);

    References m_References;
    const MainGameManager* m_Driver = nullptr;
    const LevelManager* m_Levels = nullptr;
    const PlayerController* m_Player = nullptr;
    // What is shown: a destination (0: none), or hit points and enemies (-1: none).
    int m_Destination = -1;
    int m_HitPoints = -1;
    int m_Enemies = -1;
    int m_Band = -1;  // the hit points' colour
};

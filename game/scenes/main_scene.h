// The main scene "main": the elevator with the player's rig, weapons and
// effects, the lobby room and its weapon window, the tutorial and result
// panels, the menu, the enemy pools, and the driver that runs one run of the
// game.
#pragma once

namespace platform {
class Scene;
}

class MainScene {
public:
    // Copies of each enemy kind built with the scene, so the first spawns of a
    // battle do not build them.
    static constexpr int c_EnemyPoolPrewarm = 4;
    // Seconds of the whole-view fade at the end of a run.
    static constexpr float c_CameraFadeSeconds = 1.0f;

    static void Build(platform::Scene& scene);
};

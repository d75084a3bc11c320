#include "game/scenes/game_setup.h"

#include "platform/core/engine.h"
#include "platform/core/scene.h"

void RegisterGame(platform::Engine& engine) {
    // "main" is empty until the game's own scenes are built here; the runner
    // starts "title" when it exists, otherwise "main".
    engine.RegisterScene("main", [](platform::Scene&) {});
}

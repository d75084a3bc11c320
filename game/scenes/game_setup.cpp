#include "game/scenes/game_setup.h"

#include "game/observe/game_trace_observer.h"
#include "game/scenes/weapon_catalogue.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"

void RegisterGame(platform::Engine& engine) {
    WeaponCatalogue::RegisterStartupCheck();
    GameTraceObserver::Attach(engine);
    // "main" is empty until the game's own scenes are built here; the runner
    // starts "title" when it exists, otherwise "main".
    engine.RegisterScene("main", [](platform::Scene&) {});
}

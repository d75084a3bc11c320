/*
 * Wires the game into an engine: start-up checks for the content first, then two observers and the
 * auto player, then the two scenes. The scenes go in as builder functions, under the names by
 * which they are loaded.
 */
#include "game/scenes/game_setup.h"

#include "game/observe/game_trace_observer.h"
#include "game/observe/haptics_observer.h"
#include "game/scenes/floor_moods.h"
#include "game/scenes/main_scene.h"
#include "game/scenes/music_content.h"
#include "game/scenes/scene_models.h"
#include "game/scenes/title_scene.h"
#include "game/scenes/weapon_catalogue.h"
#include "game/tools/auto_player.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"

void RegisterGame(platform::Engine& engine) {
    WeaponCatalogue::RegisterStartupCheck();
    MusicContent::RegisterStartupCheck();
    scene_models::RegisterStartupCheck();
    FloorMoods::RegisterStartupCheck();
    GameTraceObserver::Attach(engine);
    HapticsObserver::Attach(engine);
    AutoPlayer::Register();
    // The application opens on the title scene, which loads "main"; every run
    // after that reloads "main".
    engine.RegisterScene("title", &TitleScene::Build);
    engine.RegisterScene("main", &MainScene::Build);
}

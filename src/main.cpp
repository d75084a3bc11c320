// The game executable: the runner with the game's scenes.
#include "game/scenes/game_setup.h"
#include "platform/app/app.h"

int main(int argc, char** argv) {
    return platform::App::Main(argc, argv, &RegisterGame);
}

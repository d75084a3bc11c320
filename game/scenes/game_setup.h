// The game's entry into the engine: registers the game's scenes (and whatever
// the game hooks into the runner) with an engine before it starts.
#pragma once

namespace platform {
class Engine;
}

// Registers every scene of the game with `engine`. Safe to call again on a new
// engine (tests build several engines in one process).
void RegisterGame(platform::Engine& engine);

// The game executable's main: command line, start-up and the frame loop.
//
// Start-up, in order: the command line; the system language and the random
// seed; the assets folder; the data folder; the trace output; the engine with
// its input queue and engine trace; the game's scenes (the caller's setup
// function, which may also add startup checks and script commands); the
// startup checks; the scenario script, read and checked as a whole; the stored
// settings; then the first scene, "title" when the game has one, else "main".
// Any failure before the first frame exits 2 with a message that names the
// flag, file, line or entry.
//
// The loop runs frames through the front end (FrontEnd: headless, with the
// fixed frame time, or desktop, a window in real time) until the script ends
// or says quit, --frames is reached, SIGINT/SIGTERM arrives or the window is
// closed: a clean end flushes the stored settings, traces `quit` with its
// reason and exits 0. A failed script command exits 1 naming the script file
// and line. While play is paused (PlayControls) no frame runs. With --record
// every frame's input is written as a script that replays the run (Recorder).
#pragma once

#include <functional>

namespace platform {

class Engine;

class App {
public:
    using GameSetup = std::function<void(Engine&)>;

    static constexpr int c_ExitClean = 0;
    static constexpr int c_ExitScriptFailed = 1;
    static constexpr int c_ExitBadStart = 2;

    static int Main(int argc, char** argv, const GameSetup& setupGame);
};

}  // namespace platform

// The game executable's main: command line, start-up and the frame loop.
//
// Start-up, in order: the command line; closed standard streams held by
// /dev/null, so that no file takes their numbers; the scenario script's
// source (opened before any other file; one that can be read only once,
// such as standard input, is read to its end and kept, see ScriptSource);
// the system language and the random seed; the assets folder; the data
// folder; the check that no output file (RunOutputs: the trace, the recording,
// the measurements) is the script, a file of the data folder's bookkeeping or
// another output; the lock on the data folder, which one process holds at a
// time, and the stop signals; the outputs, each opened once; the engine with
// its input queue and engine trace; the game's scenes (the caller's setup
// function, which may also add startup checks, script commands and trace
// events); the startup checks; the script, checked as a whole; the stored
// settings, and for a replay the check that it starts where its recording
// did (a warning); then the first scene,
// "title" when the game has one, else "main". Any failure before the first
// frame exits 2 with a message that names the flag, file, line or entry, and
// nothing has been written by then that the user did not ask for. Memory
// that runs out, at the start or later, exits 2 with a message as well.
//
// The loop runs frames through the front end (FrontEnd: headless, with the
// fixed frame time; desktop, a window in real time; or headset, at the
// headset's pace) until the script ends or says quit, --frames is reached,
// SIGINT, SIGTERM or SIGHUP arrives, the window is closed, the headset's
// session ends, the menu's quit is chosen ("menu"), or the trace, the
// --audio-out file or the video can no longer be written (a closed pipe, a
// full disk: one warning on standard error): a clean end flushes the stored
// settings, traces `quit` with its reason and exits 0, or 3 when an output or that last flush could not be
// written whole. A failed script command exits 1 naming the script file and
// line. While play is paused (PlayControls) no frame runs. With --record
// every frame's input is written as a script that replays the run
// (Recorder). With --audio-out the mix goes to a WAV file as well as to the
// sound device; a headless run, which has no device, renders it for the file
// alone. With --video the pictures and the sound go to a video file
// (VideoOutput).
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
    // The run ended cleanly, but an output or the stored settings could not
    // be written whole.
    static constexpr int c_ExitOutputFailed = 3;

    static int Main(int argc, char** argv, const GameSetup& setupGame);
};

}  // namespace platform

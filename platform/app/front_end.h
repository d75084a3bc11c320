// What the frame loop asks of the world outside the engine: the time of each
// frame, the input that arrived since the last one, and showing the result.
//
// One front end per run: headless (fixed frame times, no window, no sound
// device), desktop (a window, measured frame times, mouse, keyboard,
// gamepads and sound) or headset (OpenXR: the headset's pace, poses and
// controllers). The loop, the recording and the scripts are the same for all
// of them:
//
//     front end Open                     once, after the engine's systems exist
//     loop:
//       Poll                             events in, input pushed; false ends the run
//       (script commands)
//       paused?  ShowPaused, again       when the front end can wait for the player
//       FrameTime, engine Step, Present   (Present also draws a --video picture)
//     Close
//
// The loop runs here until the run ends, except where the browser calls it:
// the page's front end takes the run over (HandOver), main returns, and the
// page's frames run one pass each.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class AudioSystem;
class Engine;
class InputQueue;
class PlayControls;
class VideoOutput;

// The window and the sound of a front end that has them (desktop, headset).
struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool mute = false;
};

class FrontEnd {
public:
    // What a front end works with, from Open to Close.
    struct Context {
        Engine& engine;
        InputQueue& input;
        AudioSystem& audio;
        PlayControls& controls;
        // When the process started, for the time to the first frame.
        std::chrono::steady_clock::time_point started;
        // With --video: Present draws each wanted picture into it (the main
        // camera's view; in a headset, the eyes').
        VideoOutput* video = nullptr;
    };

    virtual ~FrontEnd() = default;

    // For messages: "headless", "desktop", "headset".
    virtual std::string_view Name() const = 0;

    // Before the first scene starts. False with `error` set ends the start
    // (exit 2).
    virtual bool Open(const Context& context, std::string& error) = 0;

    // Takes in what happened since the last frame. False when the run should
    // end, with `reason` set for the trace ("window").
    virtual bool Poll(std::string& reason) = 0;

    // Whether the front end can wait, paused, for the player to go on. A
    // headless run cannot: a script that asks for a frame while paused fails.
    virtual bool WaitsWhilePaused() const = 0;
    // In place of a frame while paused: shows the paused view, and waits a
    // little so that the loop does not spin.
    virtual void ShowPaused() {}

    // The time of the next frame; `scripted` is what the script's `dt` asked
    // for, if anything.
    virtual double FrameTime(const double* scripted) = 0;
    // After a frame: shows it.
    virtual void Present() {}

    // After the last frame, before the stored settings are flushed.
    virtual void Close() {}

    // The run as its loop sees it: a pass (a frame, a paused view, or the
    // end: false), and after the last one the end, with the exit status.
    class Loop {
    public:
        virtual ~Loop() = default;
        virtual bool Pass() = 0;
        virtual int Finish() = 0;
    };
    // Whether the browser calls the passes, so that the loop cannot run to
    // its end in main (the page).
    virtual bool CallsPasses() const { return false; }
    // Where CallsPasses: keeps the run, which owns this front end, and runs its
    // passes as the browser calls; after the last, Finish, and the run goes.
    virtual void HandOver(std::unique_ptr<Loop> run) { static_cast<void>(run); }

    // The front end's measurements as a JSON object, for --stats.
    virtual std::string StatsJson() const { return "{}"; }
};

}  // namespace platform

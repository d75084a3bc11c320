// The frame clock: frame time, frame count and game time, sampled once per
// frame by the engine so that every call and routine in a frame sees the same
// values. Before the first frame the count and the time are 0.
//
// Game time can stand still while frames go on (the menu is open): such a
// frame counts, its own seconds are still known (FrameSeconds, for what
// follows the real clock: sound, the screen), but its DeltaTime is 0 and Now
// does not move, so nothing that waits on game time comes closer.
#pragma once

#include <cstdint>

namespace platform {

class Time {
public:
    // Seconds of game time in the current frame: 0 while game time stands still.
    static float DeltaTime();
    // Seconds the current frame stands for, whether game time moved or not.
    static float FrameSeconds();
    // Whether game time stands still in the current frame.
    static bool IsStopped();
    // Frames begun since the process started; the first frame is 1.
    static std::uint64_t FrameCount();
    // Seconds of game time since the process started, at the current frame.
    static double Now();
    // Seconds of every frame since the process started, game time or not:
    // Now plus the time the game stood still (scripts wait by it, so that a
    // wait with the menu open ends too).
    static double RunTime();

    // Engine side: advance to the next frame, with or without game time.
    static void BeginFrame(double deltaSeconds, bool stopped = false);
    static void Reset();

    // Tolerance used when game time is compared against a due time, so that a
    // sum of fixed frame times lands on the frame a wait asks for.
    static constexpr double c_Epsilon = 1e-7;

    // Bounds of one frame's time, whatever gives it: --dt, a script's `dt`,
    // a measured frame (clamped). Below the lower one a second of game time
    // would take more frames than a script can sensibly wait for, and sums of
    // frame times lose their precision; above the upper one a stall of the
    // machine would be a leap in game time. A recording's frame times replay
    // because every source keeps to the same bounds.
    static constexpr double c_MinFrameSeconds = 1e-4;
    static constexpr double c_MaxFrameSeconds = 0.1;
};

}  // namespace platform

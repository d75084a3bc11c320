// The frame clock: frame time, frame count and game time, sampled once per
// frame by the engine so that every call and routine in a frame sees the same
// values. Before the first frame the count and the time are 0.
#pragma once

#include <cstdint>

namespace platform {

class Time {
public:
    // Seconds of the current frame.
    static float DeltaTime();
    // Frames begun since the process started; the first frame is 1.
    static std::uint64_t FrameCount();
    // Seconds of game time since the process started, at the current frame.
    static double Now();

    // Engine side: advance to the next frame.
    static void BeginFrame(double deltaSeconds);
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

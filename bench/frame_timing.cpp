// elevator-siege-frame-timing: the battle frame's wall time, built natively
// and to WebAssembly (run under node), so the two can be compared in one run
// on one machine (scripts/bench-web).
//
//   elevator-siege-frame-timing ENEMIES [FRAMES]
//
// The field is the benchmark's (BM_BattleFrame): ENEMIES walking in, the gaze
// on the front one's head, the trigger held, rewound every
// BattleRig::c_RewindFrames frames. A warm-up of c_WarmUpFrames frames
// settles every cache and pool, and lets a WebAssembly engine replace its
// quickly made first code with the optimised code a long game runs on; then
// FRAMES frames (default 18000) are timed. The clock is read once per
// stretch between two rewinds, not per frame: under node a clock reading
// costs a call out to JavaScript, which would weigh on a frame of a few
// microseconds. Prints one JSON line: {"enemies":N,"frames":F,"usPerFrame":U,
// "wallSeconds":W}, W the whole timed loop, rewinds included.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

#include "bench/battle_rig.h"
#include "bench/count_argument.h"

namespace {

constexpr int c_WarmUpFrames = 3600;

// Plays `frames` frames, rewinding every walk-in; the time spent in the
// frames themselves.
std::chrono::steady_clock::duration Play(BattleRig& rig, int frames) {
    using Clock = std::chrono::steady_clock;
    Clock::duration timed{};
    for (int done = 0; done < frames;) {
        const int stretch = std::min(frames - done, BattleRig::c_RewindFrames - 2);
        const Clock::time_point start = Clock::now();
        rig.Step(stretch);
        timed += Clock::now() - start;
        done += stretch;
        rig.Rewind();
    }
    return timed;
}

}  // namespace

int main(int argc, char** argv) {
    int enemies = 0;
    int frames = 18000;
    if (!ParseFieldArguments(argc, argv, 1000000, enemies, frames)) return 2;
    try {
        BattleRig rig;
        rig.Settle(enemies);
        Play(rig, c_WarmUpFrames);
        using Clock = std::chrono::steady_clock;
        const Clock::time_point begin = Clock::now();
        const Clock::duration timed = Play(rig, frames);
        const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
        fmt::print("{{\"enemies\":{},\"frames\":{},\"usPerFrame\":{:.2f},\"wallSeconds\":{:.3f}}}\n", enemies,
                   frames, std::chrono::duration<double, std::micro>(timed).count() / frames, wall);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}

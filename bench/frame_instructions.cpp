// elevator-siege-frames: plays measured battle frames for an instruction
// counter. scripts/bench-instructions runs it under callgrind with collection
// switched on only inside MeasuredFrames, so the count is the frames' work and
// nothing of the start, the flow up to the battle or the rewinds.
//
//   elevator-siege-frames ENEMIES [FRAMES]
//
// The field is the benchmark's (BM_BattleFrame): ENEMIES walking in, the gaze
// on the front one's head, the trigger held. One whole walk-in of
// BattleRig::c_RewindFrames frames is played first so that every cache, pool
// and buffer has settled; then the field is rewound and FRAMES frames (one
// walk-in by default, at most that) are measured, so the figure is the mean
// over the same frames the benchmark times.
#include <fmt/format.h>

#include <cstdio>
#include <exception>

#include "bench/battle_rig.h"
#include "bench/count_argument.h"

// Outside any namespace and never inlined: callgrind toggles collection on
// entry and exit of this name.
__attribute__((noinline)) void MeasuredFrames(BattleRig& rig, int frames) {
    rig.Step(frames);
}

int main(int argc, char** argv) {
    int enemies = 0;
    int frames = BattleRig::c_RewindFrames;
    if (!ParseFieldArguments(argc, argv, BattleRig::c_RewindFrames, enemies, frames)) return 2;
    try {
        BattleRig rig;
        rig.Settle(enemies);
        MeasuredFrames(rig, frames);
        fmt::print("{} enemies, {} frames measured\n", enemies, frames);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}

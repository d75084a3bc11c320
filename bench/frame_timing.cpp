// elevator-siege-frame-timing: the battle frame's wall time, built natively
// and to WebAssembly (run under node), so the two can be compared in one run
// on one machine (scripts/bench-web).
//
//   elevator-siege-frame-timing ENEMIES [FRAMES]
//
// The field is the benchmark's (BM_BattleFrame): ENEMIES walking in, the gaze
// on the front one's head, the trigger held, rewound every
// BattleRig::c_RewindFrames frames. One walk-in settles every cache and pool;
// then FRAMES frames (default 1800) are timed, rewinds untimed. Prints one
// JSON line: {"enemies":N,"frames":F,"msPerFrame":M}.
#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string_view>
#include <system_error>

#include "bench/battle_rig.h"

namespace {

bool ParseCount(std::string_view text, int low, int high, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
    int enemies = 0;
    int frames = 1800;
    if (argc < 2 || argc > 3 || !ParseCount(argv[1], 0, 1000, enemies) ||
        (argc == 3 && !ParseCount(argv[2], 1, 1000000, frames))) {
        std::fprintf(stderr, "usage: %s ENEMIES [FRAMES]   (ENEMIES 0..1000)\n", argv[0]);
        return 2;
    }
    try {
        BattleRig rig;
        rig.Field(enemies);
        rig.Step(BattleRig::c_RewindFrames - 2);
        rig.Rewind();
        using Clock = std::chrono::steady_clock;
        Clock::duration timed{};
        int sinceRewind = 0;
        for (int i = 0; i < frames; ++i) {
            const Clock::time_point start = Clock::now();
            rig.Step();
            timed += Clock::now() - start;
            if (++sinceRewind == BattleRig::c_RewindFrames - 2) {
                rig.Rewind();
                sinceRewind = 0;
            }
        }
        fmt::print("{{\"enemies\":{},\"frames\":{},\"msPerFrame\":{:.4f}}}\n", enemies, frames,
                   std::chrono::duration<double, std::milli>(timed).count() / frames);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}

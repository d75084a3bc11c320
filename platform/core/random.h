// The engine's random generator: one stream for the whole process.
//
// Seeded from the command line for reproducible runs, otherwise from the
// operating system. Every draw of the game and of the engine comes from this
// one stream, so a seed and an input script reproduce a run exactly, natively
// and in the browser alike (the draws' mapping to ranges is our own, not the
// standard library's).
#pragma once

#include <cstdint>

namespace platform {

class Random {
public:
    static void Seed(std::uint64_t seed);
    static std::uint64_t CurrentSeed();
    // A uniform integer in [minInclusive, maxExclusive); minInclusive when the
    // range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A uniform float in [0, 1], both ends possible.
    static float Value();
    // A uniform float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
};

}  // namespace platform

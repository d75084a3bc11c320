#include "platform/core/random.h"

#include <random>

namespace platform {
namespace {

struct RandomState {
    std::uint64_t seed;
    std::mt19937_64 engine;
    // The seed must stay declared before the engine: members initialise in declaration order, and
    // the engine reads it.
    RandomState() : seed(std::random_device{}()), engine(seed) {}
};

RandomState& State() {
    static RandomState state;
    return state;
}

// A uniform draw in [0, bound), bound > 0. The standard library's
// distributions map the engine's words to a range each in their own way (the
// browser build's library unlike the native one), so the mapping is ours:
// words below 2^64 mod bound are drawn again, the rest taken modulo bound,
// which leaves every value equally likely.
std::uint64_t Below(std::uint64_t bound) {
    const std::uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        const std::uint64_t word = State().engine();
        if (word >= threshold) return word % bound;
    }
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
    State().seed = seed;
    State().engine.seed(seed);
}

std::uint64_t Random::CurrentSeed() {
    return State().seed;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<std::uint64_t>(static_cast<long long>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<long long>(Below(span)));
}

float Random::Value() {
    // 2^24 + 1 equally likely steps, so that 0 and 1 are both reachable and
    // every value is exact in a float.
    constexpr std::uint64_t steps = 1ull << 24;
    return static_cast<float>(Below(steps + 1)) / static_cast<float>(steps);
}

float Random::Range(float minInclusive, float maxInclusive) {
    // Equal bounds still use up one draw.
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace platform

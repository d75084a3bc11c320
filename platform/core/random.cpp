/*
 * Draws integers and floats from one 64-bit Mersenne Twister, created on first use with a seed
 * from the operating system. Distributions are built anew for each draw, so the engine holds the
 * whole position in the stream.
 */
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

}  // namespace

void Random::Seed(std::uint64_t seed) {
    State().seed = seed;
    State().engine.seed(seed);
}

std::uint64_t Random::CurrentSeed() {
    return State().seed;
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range takes nothing from the stream, so later draws do not shift.
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<long long> dist(minInclusive, static_cast<long long>(maxExclusive) - 1);
    return static_cast<int>(dist(State().engine));
}

float Random::Value() {
    // 2^24 + 1 equally likely steps, so that 0 and 1 are both reachable and
    // every value is exact in a float.
    constexpr std::uint64_t steps = 1ull << 24;
    std::uniform_int_distribution<std::uint64_t> dist(0, steps);
    return static_cast<float>(dist(State().engine)) / static_cast<float>(steps);
}

float Random::Range(float minInclusive, float maxInclusive) {
    // Equal bounds still use up one draw.
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

}  // namespace platform

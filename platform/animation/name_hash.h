// Stable 32-bit name hashes (FNV-1a) for animator parameters and states.
//
// The same name always gives the same value, on every platform and in every
// run, so hashes can be stored in data, compared across frames and written to
// traces. A state's full-path hash is the hash of "Layer.State"; it is computed
// piecewise, so no string is built for it.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

constexpr std::uint32_t c_NameHashSeed = 2166136261u;

constexpr std::uint32_t NameHashAppend(std::uint32_t hash, std::string_view text) {
    for (char c : text) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

constexpr std::uint32_t NameHash(std::string_view text) {
    return NameHashAppend(c_NameHashSeed, text);
}

// The hash of "layer.state".
constexpr std::uint32_t FullPathHash(std::string_view layer, std::string_view state) {
    return NameHashAppend(NameHashAppend(NameHashAppend(c_NameHashSeed, layer), "."), state);
}

}  // namespace platform

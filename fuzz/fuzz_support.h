// Shared by the harnesses: the input as text, and the checks that every
// reader's error keeps to its promise of naming where the fault is.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/core/log.h"

namespace fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Readers warn about what they skip; thousands of runs a second should not.
inline void Quiet() {
    platform::Log::SetEchoToStderr(false);
}

// A failed check is a finding: abort so the fuzzer keeps the input.
inline void Require(bool condition, const char* what, std::string_view detail) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s: %.*s\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

inline bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace fuzz

// Small checks shared by the entry points.
#pragma once

#include <openxr/openxr.h>

#include <cstring>
#include <string_view>

namespace xr_runtime {

// An input or output structure is present and of the expected type.
template <class T>
bool Is(const T* structure, XrStructureType type) {
    return structure != nullptr && structure->type == type;
}

// The text of a fixed-size name field, or nothing when it lacks its null.
template <size_t N>
bool TerminatedName(const char (&field)[N], std::string_view& out) {
    const void* end = std::memchr(field, '\0', N);
    if (end == nullptr) return false;
    out = std::string_view(field, static_cast<const char*>(end) - field);
    return true;
}

}  // namespace xr_runtime

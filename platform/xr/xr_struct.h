// An OpenXR structure with its type set and every other member zero, as the
// API wants them handed in.
#pragma once

#include <openxr/openxr.h>

namespace platform {

template <class T>
T XrStruct(XrStructureType type) {
    T value{};
    value.type = type;
    return value;
}

}  // namespace platform

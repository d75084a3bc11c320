// Zeroed API structures with their type set, for the runtime's tests.
#pragma once

#include <openxr/openxr.h>

namespace xr_runtime::test {

template <class T>
T Typed(XrStructureType type) {
    T value{};
    value.type = type;
    return value;
}

}  // namespace xr_runtime::test

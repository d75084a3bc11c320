/*
 * Turns OpenXR results and session states into their enumerator names by a linear search of
 * compile-time tables, and builds failure messages from those names.
 */
#include "platform/xr/xr_result.h"

#include <fmt/format.h>
#include <openxr/openxr_reflection.h>

namespace platform {
namespace {

template <class T>
struct Named {
    T value;
    std::string_view name;
};

// The list macros pass each enumerator with its number; the number is dropped and the name is used
// twice, giving {XR_SUCCESS, "XR_SUCCESS"}.
#define ES_XR_NAMED(name, value) {name, #name},
constexpr Named<XrResult> c_Results[] = {XR_LIST_ENUM_XrResult(ES_XR_NAMED)};
constexpr Named<XrSessionState> c_States[] = {XR_LIST_ENUM_XrSessionState(ES_XR_NAMED)};
#undef ES_XR_NAMED

template <class T, std::size_t N>
std::string_view NameIn(const Named<T> (&table)[N], T value) {
    for (const Named<T>& entry : table)
        if (entry.value == value) return entry.name;
    return {};
}

}  // namespace

std::string_view XrResultName(XrResult result) {
    return NameIn(c_Results, result);
}

std::string_view XrSessionStateName(XrSessionState state) {
    return NameIn(c_States, state);
}

std::string XrCallFailure(std::string_view call, XrResult result) {
    const std::string_view name = XrResultName(result);
    // A value without a name is shown as its number, so the message never ends in a blank.
    if (name.empty()) return fmt::format("{} returned XrResult {}", call, static_cast<int>(result));
    return fmt::format("{} returned {}", call, name);
}

}  // namespace platform

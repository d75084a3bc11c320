#include "platform/xr/xr_result.h"

#include <fmt/format.h>
#include <openxr/openxr_reflection.h>

namespace platform {

std::string_view XrResultName(XrResult result) {
    switch (result) {
#define ES_XR_RESULT_CASE(name, value) \
    case name:                         \
        return #name;
        XR_LIST_ENUM_XrResult(ES_XR_RESULT_CASE)
#undef ES_XR_RESULT_CASE
        default:
            return {};
    }
}

std::string_view XrSessionStateName(XrSessionState state) {
    switch (state) {
#define ES_XR_STATE_CASE(name, value) \
    case name:                        \
        return #name;
        XR_LIST_ENUM_XrSessionState(ES_XR_STATE_CASE)
#undef ES_XR_STATE_CASE
        default:
            return {};
    }
}

std::string XrCallFailure(std::string_view call, XrResult result) {
    const std::string_view name = XrResultName(result);
    if (name.empty()) return fmt::format("{} returned XrResult {}", call, static_cast<int>(result));
    return fmt::format("{} returned {}", call, name);
}

}  // namespace platform

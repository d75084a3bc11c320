/*
 * Translates between enumeration values and their spelled names. The result and structure type
 * functions are generated from the list macros of the OpenXR reflection header, so they cover the
 * values that header lists, while the session states are spelled out by hand.
 */
#include "result_names.h"

#include <openxr/openxr_reflection.h>

namespace xr_runtime {

// clang-format off
#define ES_XR_NAME_CASE(name, value) case name: return #name;
// Expands to one comparison per listed result and relies on the enclosing function's argument
// being called `text`; renaming that argument breaks the expansion.
#define ES_XR_NAME_MATCH(name, value) if (text == #name) return name;
// clang-format on

const char* ResultName(XrResult result) {
    switch (result) {
        XR_LIST_ENUM_XrResult(ES_XR_NAME_CASE);
        default:
            return nullptr;
    }
}

const char* StructureTypeName(XrStructureType type) {
    switch (type) {
        XR_LIST_ENUM_XrStructureType(ES_XR_NAME_CASE);
        default:
            return nullptr;
    }
}

std::optional<XrResult> ResultFromName(std::string_view text) {
    // The match is exact and case-sensitive, prefix included: "XR_SUCCESS" is found, "SUCCESS"
    // falls through to nullopt.
    XR_LIST_ENUM_XrResult(ES_XR_NAME_MATCH);
    return std::nullopt;
}

#undef ES_XR_NAME_CASE
#undef ES_XR_NAME_MATCH

const char* SessionStateName(XrSessionState state) {
    switch (state) {
        case XR_SESSION_STATE_IDLE:
            return "IDLE";
        case XR_SESSION_STATE_READY:
            return "READY";
        case XR_SESSION_STATE_SYNCHRONIZED:
            return "SYNCHRONIZED";
        case XR_SESSION_STATE_VISIBLE:
            return "VISIBLE";
        case XR_SESSION_STATE_FOCUSED:
            return "FOCUSED";
        case XR_SESSION_STATE_STOPPING:
            return "STOPPING";
        case XR_SESSION_STATE_LOSS_PENDING:
            return "LOSS_PENDING";
        case XR_SESSION_STATE_EXITING:
            return "EXITING";
        default:
            // Unlike the functions above, this one does not return null, so the result can be
            // printed directly.
            return "UNKNOWN";
    }
}

}  // namespace xr_runtime

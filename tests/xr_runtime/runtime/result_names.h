// Names of the API's enumerations, as the headers spell them, for the log, the
// recorded output and the control file's forced failures.
#pragma once

#include <openxr/openxr.h>

#include <optional>
#include <string_view>

namespace xr_runtime {

// Null for values the headers do not name.
const char* ResultName(XrResult result);
const char* StructureTypeName(XrStructureType type);
std::optional<XrResult> ResultFromName(std::string_view name);

// "IDLE", "READY", ... without the common prefix.
const char* SessionStateName(XrSessionState state);

}  // namespace xr_runtime

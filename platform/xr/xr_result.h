// Names of OpenXR's results and session states, for messages. They come from
// the headers' own lists, so they work where no instance could be made (the
// loader's xrResultToString needs one).
#pragma once

#include <openxr/openxr.h>

#include <string>
#include <string_view>

namespace platform {

// "XR_ERROR_RUNTIME_UNAVAILABLE"; empty for a value the headers do not know.
std::string_view XrResultName(XrResult result);
// "XR_SESSION_STATE_FOCUSED"; empty for a value the headers do not know.
std::string_view XrSessionStateName(XrSessionState state);
// "xrCreateSession returned XR_ERROR_GRAPHICS_DEVICE_INVALID"
std::string XrCallFailure(std::string_view call, XrResult result);

}  // namespace platform

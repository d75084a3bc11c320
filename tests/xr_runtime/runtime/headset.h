// The fixed properties of the one system the runtime has: the simulated
// head-mounted display.
#pragma once

#include <openxr/openxr.h>

#include <cstdint>

namespace xr_runtime::headset {

inline constexpr XrSystemId kSystemId = 0x5e;
inline constexpr XrViewConfigurationType kViewConfiguration = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
inline constexpr uint32_t kViewCount = 2;
// The largest swapchain image and view, in pixels.
inline constexpr uint32_t kMaxImageSize = 4096;

}  // namespace xr_runtime::headset

// The dispatch side of the library: the one exported symbol
// (xrNegotiateLoaderRuntimeInterface, in entry_points.cpp), the table behind
// xrGetInstanceProcAddr, and what every call passes through on its way in.
//
// Each entry point is wrapped: the wrapper takes the runtime's lock (calls
// may come from any thread; the runtime serves them one at a time), returns
// the control file's forced failure for that function if it has one, and
// turns an exception escaping the implementation into an XrResult
// (XR_ERROR_OUT_OF_MEMORY, or XR_ERROR_RUNTIME_FAILURE with the reason
// logged), so nothing unwinds into the loader.
#pragma once

#include <cstdint>

namespace xr_runtime {

struct ScriptConfig;

// Arms the control file's forced failures; null disarms them all.
void SetForcedFailures(const ScriptConfig* config);

// Sleeps with the runtime's lock released, for a pacing xrWaitFrame.
void SleepUnlocked(int64_t nanoseconds);

}  // namespace xr_runtime

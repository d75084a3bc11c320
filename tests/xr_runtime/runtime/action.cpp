/*
 * Finds a subaction path's state slot by linear search, reserving 0 for no path.
 */
#include "action.h"

namespace xr_runtime {

int Action::SlotOf(XrPath path) const {
    if (path == XR_NULL_PATH) return 0;
    for (size_t i = 0; i < subactionPaths.size(); ++i)
        if (subactionPaths[i] == path) return static_cast<int>(i) + 1;
    return -1;
}

}  // namespace xr_runtime

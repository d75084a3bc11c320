// Marks the image on the same object as a screen overlay: drawn over the
// whole view, after the scene and its panels, in the image's colour (its
// alpha is the overlay's opacity). The damage tint is one.
#pragma once

#include "platform/core/component.h"

namespace platform {

class ScreenOverlay : public Component {
public:
    ScreenOverlay() { SetReceivesUpdate(false); }
};

}  // namespace platform

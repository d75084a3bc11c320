// How a world-space canvas is drawn, on the root object of its rectangles.
// A canvas without one is drawn in the world: nearer objects hide it. One
// drawn over the world shows through everything in the scene, like the gaze
// reticle, for a message that must never be hidden (a game over, say); it
// is still placed and sized in the world, and the reticle and the screen's
// fades stay over it.
#pragma once

#include "platform/core/component.h"

namespace platform {

class Canvas : public Component {
public:
    Canvas() { SetReceivesUpdate(false); }

    bool OverWorld() const { return m_OverWorld; }
    void SetOverWorld(bool overWorld) { m_OverWorld = overWorld; }

private:
    bool m_OverWorld = false;
};

}  // namespace platform

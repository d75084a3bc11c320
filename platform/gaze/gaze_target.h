// Anything the gaze ray can rest on: raises Over when the ray comes onto
// it, Out when the ray leaves it, and Down when the touchpad is pressed
// while the ray rests on it. The gaze raycaster raises these.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"

namespace platform {

class GazeTarget : public Component {
public:
    GazeTarget() { SetReceivesUpdate(false); }

    Event<> OnOver;
    Event<> OnOut;
    Event<> OnDown;

    bool IsOver() const { return m_IsOver; }

    // Raycaster side.
    void RaiseOver();
    void RaiseOut();
    void RaiseDown();

private:
    bool m_IsOver = false;
};

}  // namespace platform

/*
 * Raises a target's events, setting the over flag first so handlers read the new state.
 */
#include "platform/gaze/gaze_target.h"

namespace platform {

void GazeTarget::RaiseOver() {
    m_IsOver = true;
    OnOver.Raise();
}

void GazeTarget::RaiseOut() {
    m_IsOver = false;
    OnOut.Raise();
}

void GazeTarget::RaiseDown() {
    OnDown.Raise();
}

}  // namespace platform

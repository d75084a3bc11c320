// A flick of a thumbstick or a trackpad read as one swipe.
//
// When the stick leaves the centre past c_Press of its travel, that is one
// swipe in the direction of its larger axis: +y up, -y down, -x left, +x
// right (up and down reload, left and right change the weapon). No other
// swipe comes until the stick has come back within c_Release of the centre,
// so holding it over, or its spring rocking it back past the middle, makes no
// second swipe.
#pragma once

#include "platform/core/math.h"
#include "platform/device/input_queue.h"

namespace platform {

class SwipeDetector {
public:
    static constexpr float c_Press = 0.7f;
    static constexpr float c_Release = 0.35f;

    // This frame's position of the stick; the swipe it makes, or None.
    InputQueue::Swipe Update(const Vector2& position);
    // Forgets a flick under way (the stick is read afresh after a pause).
    void Reset() { m_Armed = false; }

private:
    // Disarmed until the stick is first seen near the centre.
    bool m_Armed = false;
};

}  // namespace platform

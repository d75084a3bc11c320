/*
 * Turns a stream of stick positions into single swipes with a two-threshold latch, where m_Armed
 * is gained near the centre and spent by the swipe it allows.
 */
#include "platform/xr/swipe_detector.h"

#include <cmath>

namespace platform {

InputQueue::Swipe SwipeDetector::Update(const Vector2& position) {
    const float reach = glm::length(position);
    if (!m_Armed) {
        if (reach <= c_Release) m_Armed = true;
        return InputQueue::Swipe::None;
    }
    if (reach < c_Press) return InputQueue::Swipe::None;
    m_Armed = false;
    // A tie goes to the vertical axis: (0.6, 0.6) has a reach of about 0.85 and gives Up.
    if (std::abs(position.x) > std::abs(position.y))
        return position.x > 0 ? InputQueue::Swipe::Right : InputQueue::Swipe::Left;
    return position.y > 0 ? InputQueue::Swipe::Up : InputQueue::Swipe::Down;
}

}  // namespace platform

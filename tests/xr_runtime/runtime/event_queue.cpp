/*
 * Keeps events in arrival order and reports dropped ones once, ahead of the survivors, which are
 * newer.
 */
#include "event_queue.h"

#include <algorithm>

namespace xr_runtime {

void EventQueue::Push(const Event& event) {
    // With 64 queued, the next push drops the oldest and raises the loss count by one.
    if (m_Events.size() == kCapacity) {
        m_Events.pop_front();
        ++m_Lost;
    }
    m_Events.push_back(event);
}

bool EventQueue::Pop(Event& out) {
    if (m_Lost > 0) {
        out = Event{XR_TYPE_EVENT_DATA_EVENTS_LOST, m_Lost, XR_SESSION_STATE_UNKNOWN, 0};
        m_Lost = 0;
        return true;
    }
    if (m_Events.empty()) return false;
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

void EventQueue::Forget(uint64_t session) {
    std::erase_if(m_Events, [session](const Event& e) { return e.session == session; });
}

}  // namespace xr_runtime

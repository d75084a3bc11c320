// The instance's queue of events for xrPollEvent. When the application stops
// polling, the oldest events are dropped and the next poll says how many
// (XrEventDataEventsLost), as the API asks.
#pragma once

#include <openxr/openxr.h>

#include <cstdint>
#include <deque>

namespace xr_runtime {

struct Event {
    XrStructureType type = XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED;
    uint64_t session = 0;
    XrSessionState state = XR_SESSION_STATE_UNKNOWN;
    XrTime time = 0;
};

class EventQueue {
public:
    void Push(const Event& event);
    // False when empty. An XR_TYPE_EVENT_DATA_EVENTS_LOST event carries the
    // count in `session`.
    bool Pop(Event& out);
    // Drops the events of a destroyed session.
    void Forget(uint64_t session);

private:
    static constexpr size_t kCapacity = 64;
    std::deque<Event> m_Events;
    uint32_t m_Lost = 0;
};

}  // namespace xr_runtime

#include "handle_table.h"

#include <chrono>

namespace xr_runtime {

HandleTable& HandleTable::Get() {
    static HandleTable table;
    return table;
}

// The loader may unload and load the library again between instances: starting
// from the clock keeps a handle of an earlier load from matching a new one.
HandleTable::HandleTable()
    : m_Next(0x1000 +
             (static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) & 0xffffff) *
                 0x1000) {}

uint64_t HandleTable::Add(std::shared_ptr<Object> object) {
    // Odd steps keep the values from looking like small integers or pointers.
    m_Next += 0x101;
    object->m_Handle = m_Next;
    m_Objects.emplace(m_Next, std::move(object));
    return m_Next;
}

void HandleTable::Remove(uint64_t handle) {
    m_Objects.erase(handle);
}

}  // namespace xr_runtime

// The components of one kind that are currently active and enabled, kept by
// the components themselves (added on enable, removed on disable and destroy)
// so that the animation system walks only those instead of the whole scene.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

template <class T>
class LiveList {
public:
    LiveList() { m_Items.reserve(256); }
    void Add(T* item) {
        if (std::find(m_Items.begin(), m_Items.end(), item) != m_Items.end()) return;
        m_Items.push_back(item);
        ++m_Version;
    }
    void Remove(T* item) {
        if (std::erase(m_Items, item) > 0) ++m_Version;
    }
    const std::vector<T*>& Items() const { return m_Items; }
    // Grows whenever an item comes or goes.
    std::uint64_t Version() const { return m_Version; }

private:
    std::vector<T*> m_Items;
    std::uint64_t m_Version = 1;
};

}  // namespace platform

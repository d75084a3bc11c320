// The components of one kind that are currently active and enabled, kept by
// the components themselves (added on enable, removed on disable and destroy)
// so that the animation system walks only those instead of the whole scene.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace platform {

template <class T>
class LiveList {
public:
    LiveList() { m_Items.reserve(256); }
    void Add(T* item) {
        if (std::find(m_Items.begin(), m_Items.end(), item) == m_Items.end()) m_Items.push_back(item);
    }
    void Remove(T* item) { std::erase(m_Items, item); }
    const std::vector<T*>& Items() const { return m_Items; }

private:
    std::vector<T*> m_Items;
};

}  // namespace platform

// The list of live (active and enabled) sources or streams that the output
// walks: each member keeps its own position, so leaving is a swap with the
// last, and neither joining (once the list has room) nor leaving allocates.
#pragma once

#include <cstddef>
#include <vector>

namespace platform {

// `index` is the member's position field (-1 while it is not in the list).
template <class T>
void JoinLiveList(std::vector<T*>& list, T* member, int T::*index) {
    if (member->*index >= 0) return;
    member->*index = static_cast<int>(list.size());
    list.push_back(member);
}

template <class T>
void LeaveLiveList(std::vector<T*>& list, T* member, int T::*index) {
    if (member->*index < 0) return;
    const auto at = static_cast<std::size_t>(member->*index);
    list[at] = list.back();
    list[at]->*index = member->*index;
    list.pop_back();
    member->*index = -1;
}

}  // namespace platform

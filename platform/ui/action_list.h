// A list of parameterless callbacks that a scene binds to a button: an
// object and one of its operations, with a fixed argument where the
// operation takes one. Running the list calls them in order.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/ref.h"

namespace platform {

class ActionList {
public:
    // A call of `Method` on `target`; skipped once the target is destroyed.
    template <auto Method, class T>
    void Add(T* target) {
        Ref<T> ref(target);
        m_Actions.push_back([ref] {
            if (T* t = ref.Get()) (t->*Method)();
        });
    }
    template <auto Method, class T, class Arg>
    void Add(T* target, Arg argument) {
        Ref<T> ref(target);
        m_Actions.push_back([ref, argument] {
            if (T* t = ref.Get()) (t->*Method)(argument);
        });
    }
    void Add(std::function<void()> action) { m_Actions.push_back(std::move(action)); }

    void Invoke() const {
        // A callback may change the list's owner; run over the count at the start.
        const std::size_t count = m_Actions.size();
        for (std::size_t i = 0; i < count && i < m_Actions.size(); ++i)
            m_Actions[i]();
    }
    std::size_t Count() const { return m_Actions.size(); }
    void Clear() { m_Actions.clear(); }

private:
    std::vector<std::function<void()>> m_Actions;
};

}  // namespace platform

// Multicast events with subscribe and unsubscribe by (object, operation).
//
// A handler is an object and one of its member functions, named at compile
// time: `OnDown.Subscribe<&Driver::HandleDown>(this)`. The pair identifies the
// subscription, so the same pair unsubscribes it. Handlers may subscribe or
// unsubscribe (themselves or others) while the event is being raised: removed
// handlers are skipped, added ones are first called by the next raise.
// Raising allocates nothing.
#pragma once

#include <cstddef>
#include <vector>

namespace platform {

template <class... Args>
class Event {
public:
    template <auto Method, class T>
    void Subscribe(T* target) {
        m_Handlers.push_back({target, &Thunk<Method, T>, true});
    }

    template <auto Method, class T>
    void Unsubscribe(T* target) {
        for (Handler& h : m_Handlers) {
            if (h.live && h.target == target && h.call == &Thunk<Method, T>) {
                h.live = false;
                m_HasDead = true;
                break;
            }
        }
        Compact();
    }

    void Raise(Args... args) {
        ++m_Raising;
        const std::size_t count = m_Handlers.size();
        for (std::size_t i = 0; i < count; ++i) {
            Handler h = m_Handlers[i];
            if (h.live) h.call(h.target, args...);
        }
        --m_Raising;
        Compact();
    }

    std::size_t HandlerCount() const {
        std::size_t n = 0;
        for (const Handler& h : m_Handlers)
            n += h.live ? 1 : 0;
        return n;
    }

private:
    using Call = void (*)(void*, Args...);
    struct Handler {
        void* target;
        Call call;
        bool live;
    };

    template <auto Method, class T>
    static void Thunk(void* target, Args... args) {
        (static_cast<T*>(target)->*Method)(args...);
    }

    void Compact() {
        if (m_Raising > 0 || !m_HasDead) return;
        std::size_t out = 0;
        for (std::size_t i = 0; i < m_Handlers.size(); ++i)
            if (m_Handlers[i].live) m_Handlers[out++] = m_Handlers[i];
        m_Handlers.resize(out);
        m_HasDead = false;
    }

    std::vector<Handler> m_Handlers;
    int m_Raising = 0;
    bool m_HasDead = false;
};

}  // namespace platform

// Weak references to scene objects and components.
//
// Objects and components carry a life token; a Ref<T> holds the pointer and
// a weak view of the token, so code that keeps a reference across frames can
// ask whether the target "still exists" after a destroy or a scene switch.
// Reading a Ref allocates nothing.
#pragma once

#include <memory>

namespace platform {

struct LifeToken {};

class Lifetime {
public:
    Lifetime() : m_Token(std::make_shared<LifeToken>()) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    std::weak_ptr<LifeToken> Watch() const { return m_Token; }
    // Called when the owner is destroyed: every Ref to it reads empty from now on.
    void End() { m_Token.reset(); }
    bool Alive() const { return m_Token != nullptr; }

private:
    std::shared_ptr<LifeToken> m_Token;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // T must offer `const Lifetime& GetLifetime() const`.
    Ref(T* target) : m_Target(target) {
        if (target) m_Token = target->GetLifetime().Watch();
    }

    T* Get() const { return (m_Target && !m_Token.expired()) ? m_Target : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() {
        m_Target = nullptr;
        m_Token.reset();
    }
    // True when this reference was set to something, whether or not it still exists.
    bool WasSet() const { return m_Target != nullptr; }
    bool Is(const T* other) const { return Get() != nullptr && Get() == other; }

private:
    T* m_Target = nullptr;
    std::weak_ptr<LifeToken> m_Token;
};

}  // namespace platform

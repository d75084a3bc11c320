// Handles: every object the application holds is registered here under a
// value that is never reused, so a destroyed
// or made-up handle, or one of the wrong type, is refused with
// XR_ERROR_HANDLE_INVALID instead of being followed.
//
// The table owns the objects; internal references that must outlive a handle
// (an attached action set whose handle was destroyed) share ownership.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace xr_runtime {

enum class ObjectType { Instance, Session, Space, Swapchain, ActionSet, Action, DebugMessenger };

class Object {
public:
    explicit Object(ObjectType type) : m_Type(type) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectType Type() const { return m_Type; }
    uint64_t Handle() const { return m_Handle; }

private:
    friend class HandleTable;
    ObjectType m_Type;
    uint64_t m_Handle = 0;
};

class HandleTable {
public:
    static HandleTable& Get();

    // Registers `object` and returns its new handle value.
    uint64_t Add(std::shared_ptr<Object> object);
    void Remove(uint64_t handle);

    // The object of `handle` when it is live and of type T, else null.
    template <class T>
    T* Find(uint64_t handle) const {
        const auto it = m_Objects.find(handle);
        if (it == m_Objects.end() || it->second->Type() != T::kType) return nullptr;
        return static_cast<T*>(it->second.get());
    }
    template <class T>
    std::shared_ptr<T> Share(uint64_t handle) const {
        const auto it = m_Objects.find(handle);
        if (it == m_Objects.end() || it->second->Type() != T::kType) return nullptr;
        return std::static_pointer_cast<T>(it->second);
    }
    template <class T, class Handle>
    T* Find(Handle handle) const {
        return Find<T>(reinterpret_cast<uint64_t>(handle));
    }

private:
    HandleTable();

    std::unordered_map<uint64_t, std::shared_ptr<Object>> m_Objects;
    uint64_t m_Next;
};

template <class Handle>
Handle ToHandle(uint64_t value) {
    return reinterpret_cast<Handle>(value);
}
template <class Handle>
uint64_t FromHandle(Handle handle) {
    return reinterpret_cast<uint64_t>(handle);
}

}  // namespace xr_runtime

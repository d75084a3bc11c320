// Timed routines: C++20 coroutines resumed once per frame.
//
// A routine is a function returning `Routine`. It does not run when called;
// `Component::StartRoutine` runs it at once up to its first wait and from then
// on the scene's scheduler resumes it once per frame, after the per-frame
// calls, whenever its wait is over. It can wait:
//
//   co_await NextFrame();              the next frame
//   co_await WaitSeconds(s);           the first frame at least s seconds of game time later
//   co_await StartRoutine(Other());    until another routine finishes (in the frame it
//                                      finishes; at once when it already has)
//   co_await handle;                   the same, for a routine started earlier
//   co_await SubRoutine();             runs a routine nested in this one, as part of it
//   co_await MyWait(...);              a CustomWait, asked once per frame whether to keep waiting
//
// A routine belongs to the component that started it and ends, its frame and
// locals destroyed, when that component's object is deactivated (itself or a
// parent), when the component is destroyed, or when the scene is unloaded. A
// routine that ends this way counts as finished for those waiting on it. A
// routine asked to stop while it is running (it deactivated its own object)
// stops at its next wait.
//
// Coroutine frames are recycled: a finished routine's frame is kept for the
// next routine of about the same size, so starting, resuming, waiting and
// finishing allocate nothing once as many routines have been alive at once
// (and the scheduler's tables have grown to that number).
//
// Routines should be member functions or free functions taking their inputs by
// value: a capturing lambda that is itself a coroutine dangles once the
// temporary lambda is gone.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser build's libc++ (13) keeps the coroutine library under its
// experimental name; clang finds it through the standard one.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <utility>
#include <vector>

namespace platform {

class Component;
class RoutineScheduler;
struct RoutineRecord;

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineRecord* record = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        // Frames come from per-size free lists (see routine.cpp).
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : m_Handle(std::exchange(other.m_Handle, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(m_Handle); }

    // Awaiting a routine object runs it nested, as part of the awaiting routine.
    bool await_ready() const noexcept { return !m_Handle || m_Handle.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume();

private:
    explicit Routine(Handle h) : m_Handle(h) {}
    Handle Release() { return std::exchange(m_Handle, nullptr); }

    Handle m_Handle;
    friend class RoutineScheduler;
};

// Identifies a started routine; awaiting it waits until that routine finishes.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsDone() const;
    bool IsValid() const { return m_Scheduler != nullptr; }

    // Awaited through a value awaiter: g++ 12 mishandles awaiting an lvalue
    // awaitable reached through a pointer or reference.
    struct Awaiter;
    Awaiter operator co_await() const noexcept;

private:
    void Suspend(Routine::Handle waiter) const noexcept;
    RoutineHandle(RoutineScheduler* s, std::uint32_t slot, std::uint32_t generation)
        : m_Scheduler(s), m_Slot(slot), m_Generation(generation) {}
    RoutineScheduler* m_Scheduler = nullptr;
    std::uint32_t m_Slot = 0;
    std::uint32_t m_Generation = 0;
    friend class RoutineScheduler;
};

struct RoutineHandle::Awaiter {
    RoutineHandle target;
    bool await_ready() const noexcept { return target.IsDone(); }
    void await_suspend(Routine::Handle waiter) const noexcept { target.Suspend(waiter); }
    void await_resume() const noexcept {}
};
inline RoutineHandle::Awaiter RoutineHandle::operator co_await() const noexcept {
    return Awaiter{*this};
}

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    explicit WaitSeconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Base of custom wait objects: the scheduler asks keepWaiting() once per frame,
// from the frame after the wait began, and resumes the routine as soon as it
// answers false. The object lives in the awaiting routine's frame.
class CustomWait {
public:
    virtual ~CustomWait() = default;
    virtual bool keepWaiting() = 0;

    struct Awaiter {
        CustomWait* wait;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Routine::Handle h) const noexcept { wait->Suspend(h); }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() noexcept { return Awaiter{this}; }

private:
    void Suspend(Routine::Handle h) noexcept;
};

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, Routine, Custom };

struct RoutineRecord {
    Routine::Handle top;
    std::coroutine_handle<> leaf;
    Component* owner = nullptr;
    RoutineScheduler* scheduler = nullptr;
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;

    WaitKind wait = WaitKind::None;
    std::uint64_t waitFrame = 0;
    double waitUntil = 0;
    CustomWait* custom = nullptr;
    RoutineRecord* waitTarget = nullptr;
    RoutineRecord* firstWaiter = nullptr;
    RoutineRecord* nextWaiter = nullptr;

    bool inUse = false;
    bool running = false;
    bool stopRequested = false;
    bool done = false;
};

// Owns the routines and delayed calls of one scene.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component& owner, Routine routine);
    // Ends the routines of a component and, unless told otherwise, cancels its
    // delayed calls.
    void StopOwnedBy(const Component& owner, bool cancelInvokes = true);
    void StopAll();

    using DelayedFn = void (*)(Component&);
    void Invoke(Component& owner, DelayedFn fn, double delay);
    void CancelInvokesOf(const Component& owner);
    bool IsInvoking(const Component& owner) const;

    // The once-per-frame pass: due routines, then due delayed calls.
    void RunFrame();

    std::size_t ActiveCount() const;
    std::size_t PendingInvokeCount() const { return m_Invokes.size(); }

private:
    friend class RoutineHandle;
    friend struct NextFrame;
    friend struct WaitSeconds;
    friend class CustomWait;
    friend struct Routine::FinalAwaiter;

    RoutineRecord* Acquire();
    void Resume(RoutineRecord& r);
    void AfterResume(RoutineRecord& r);
    void Finish(RoutineRecord& r);
    void Kill(RoutineRecord& r);
    void Unlink(RoutineRecord& waiter);
    void WakeWaiters(RoutineRecord& r);
    void DrainWakes();
    bool IsReady(const RoutineRecord& r) const;
    void Compact();

    std::deque<RoutineRecord> m_Records;
    std::vector<std::uint32_t> m_Free;
    std::vector<RoutineRecord*> m_Active;
    struct Wake {
        RoutineRecord* record;
        std::uint32_t generation;
    };
    std::vector<Wake> m_Wakes;
    struct DelayedCall {
        Component* owner;
        DelayedFn fn;
        double due;
        std::uint64_t frame;
        bool live;
    };
    std::vector<DelayedCall> m_Invokes;
    bool m_InPass = false;
    bool m_NeedsCompact = false;
};

}  // namespace platform

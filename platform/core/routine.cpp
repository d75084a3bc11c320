/*
 * Runs coroutines and delayed calls for components, on recycled coroutine frames. Start gives a
 * routine a record and runs it at once to its first wait; the wait types write into that record
 * what must happen before it goes on, and RunFrame resumes the records that are ready. The
 * record's leaf is the innermost suspended coroutine, the one to resume, while its top owns the
 * whole chain. Finish destroys the chain and queues the waiters, DrainWakes resumes them, and
 * Compact alone releases slots, after any walk over the active list has ended.
 */
#include "platform/core/routine.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <new>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace platform {

// ---- coroutine frames ------------------------------------------------------
//
// Effects and timers start short routines all through a battle; recycling
// their frames keeps a steady frame free of heap allocation. Frames are
// grouped in 64-byte size classes up to 2 KiB (larger ones go straight to the
// heap). A free list holds at most as many frames as were alive at once, and
// they stay with the thread that freed them. Under the address sanitizer every
// frame goes to the heap so that use after the end of a routine is caught.

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool c_RecycleFrames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool c_RecycleFrames = false;
#else
constexpr bool c_RecycleFrames = true;
#endif
#else
constexpr bool c_RecycleFrames = true;
#endif

constexpr std::size_t c_FrameGrain = 64;
constexpr std::size_t c_FrameClasses = 32;

struct FreeFrame {
    FreeFrame* next;
};

thread_local FreeFrame* t_FreeFrames[c_FrameClasses] = {};

std::size_t FrameClass(std::size_t size) {
    // Rounds up to whole grains: 100 bytes give class 2, a 128-byte block kept in list 1.
    return (size + c_FrameGrain - 1) / c_FrameGrain;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t sizeClass = FrameClass(size);
    if (!c_RecycleFrames || sizeClass == 0 || sizeClass > c_FrameClasses) return ::operator new(size);
    FreeFrame*& head = t_FreeFrames[sizeClass - 1];
    if (FreeFrame* frame = head) {
        head = frame->next;
        return frame;
    }
    // The full class size is allocated, not the requested one, because a later frame of the same
    // class may be larger.
    return ::operator new(sizeClass* c_FrameGrain);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t sizeClass = FrameClass(size);
    if (!c_RecycleFrames || sizeClass == 0 || sizeClass > c_FrameClasses) {
        ::operator delete(frame);
        return;
    }
    FreeFrame*& head = t_FreeFrames[sizeClass - 1];
    // The link is written into the dead frame itself, so the free list needs no memory of its own.
    // The size must be the one given to operator new, or the block lands in the wrong class.
    head = new (frame) FreeFrame{head};
}

// ---- Routine ---------------------------------------------------------------

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        // The routine held so far is destroyed first, and the source is emptied so that just one
        // Routine destroys the handle.
        if (m_Handle) m_Handle.destroy();
        m_Handle = std::exchange(other.m_Handle, nullptr);
    }
    return *this;
}

Routine::~Routine() {
    if (m_Handle) m_Handle.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    promise_type& child = m_Handle.promise();
    // An awaited routine shares its parent's record, so the scheduler sees a single entry however
    // deep the nesting goes. Returning the child's handle starts it right away, without adding a
    // stack level.
    child.record = parent.promise().record;
    child.continuation = parent;
    if (child.record) child.record->leaf = m_Handle;
    return m_Handle;
}

void Routine::await_resume() {
    // A child's exception continues in its parent at the co_await. If no level catches it, it
    // reaches the top routine, where AfterResume logs it.
    if (m_Handle && m_Handle.promise().exception) std::rethrow_exception(m_Handle.promise().exception);
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        // The leaf must move back to the parent before the parent runs, or the next resume would
        // go to a finished coroutine. A top routine has no continuation; control then returns to
        // Resume.
        if (p.record) p.record->leaf = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

// ---- Waits -----------------------------------------------------------------

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    RoutineRecord* r = h.promise().record;
    if (!r) return;
    r->leaf = h;
    r->wait = WaitKind::NextFrame;
    // The frame number keeps the wait from ending in the frame it began, even if the pass reaches
    // this record later in that frame.
    r->waitFrame = Time::FrameCount();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    RoutineRecord* r = h.promise().record;
    if (!r) return;
    r->leaf = h;
    r->wait = WaitKind::Seconds;
    r->waitFrame = Time::FrameCount();
    r->waitUntil = Time::Now() + seconds;
}

void CustomWait::Suspend(Routine::Handle h) noexcept {
    RoutineRecord* r = h.promise().record;
    if (!r) return;
    r->leaf = h;
    r->wait = WaitKind::Custom;
    r->waitFrame = Time::FrameCount();
    r->custom = this;
}

bool RoutineHandle::IsDone() const {
    if (!m_Scheduler) return true;
    const RoutineRecord& r = m_Scheduler->m_Records[m_Slot];
    // A slot is reused, so the generation tells whether it still holds the routine this handle was
    // made for. An empty handle counts as done.
    return r.generation != m_Generation || r.done || !r.inUse;
}

void RoutineHandle::Suspend(Routine::Handle waiter) const noexcept {
    RoutineRecord* w = waiter.promise().record;
    if (!w) return;
    // The slot is used without a generation check, so the handle must refer to a routine that is
    // not done. The waiter goes to the front of the target's list: if A waits and then B, B is
    // woken first.
    RoutineRecord& target = m_Scheduler->m_Records[m_Slot];
    w->leaf = waiter;
    w->wait = WaitKind::Routine;
    w->waitFrame = Time::FrameCount();
    w->waitTarget = &target;
    w->nextWaiter = target.firstWaiter;
    target.firstWaiter = w;
}

// ---- Scheduler -------------------------------------------------------------

RoutineScheduler::RoutineScheduler() {
    // Room reserved up front keeps ordinary frames from growing these tables; larger counts still
    // work.
    m_Active.reserve(256);
    m_Free.reserve(256);
    m_Wakes.reserve(64);
    m_Invokes.reserve(64);
}

RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

RoutineRecord* RoutineScheduler::Acquire() {
    RoutineRecord* r;
    if (!m_Free.empty()) {
        r = &m_Records[m_Free.back()];
        m_Free.pop_back();
    } else {
        m_Records.emplace_back();
        r = &m_Records.back();
        r->slot = static_cast<std::uint32_t>(m_Records.size() - 1);
    }
    const std::uint32_t slot = r->slot;
    // Raising the generation turns old handles and queued wakes for this slot stale. Slot and
    // generation are saved first because the reset below wipes the whole record.
    const std::uint32_t generation = r->generation + 1;
    *r = RoutineRecord{};
    r->slot = slot;
    r->generation = generation;
    r->scheduler = this;
    r->inUse = true;
    return r;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine.Valid()) return {};
    RoutineRecord* r = Acquire();
    r->top = routine.Release();
    r->leaf = r->top;
    r->owner = &owner;
    r->top.promise().record = r;
    owner.m_RoutineCount += 1;
    m_Active.push_back(r);
    const RoutineHandle handle(this, r->slot, r->generation);
    // The routine runs to its first wait before Start returns, so it may already be done when the
    // caller gets the handle.
    Resume(*r);
    return handle;
}

void RoutineScheduler::Resume(RoutineRecord& r) {
    r.wait = WaitKind::None;
    r.custom = nullptr;
    // While this is set, Kill merely leaves a request, since a coroutine must not be destroyed
    // while it executes. AfterResume carries the request out once the routine has suspended.
    r.running = true;
    r.leaf.resume();
    r.running = false;
    AfterResume(r);
}

void RoutineScheduler::AfterResume(RoutineRecord& r) {
    // The top coroutine stays suspended at its end, so its promise can still be read here.
    // Exceptions stop at this point: they are logged, and the other routines go on.
    if (r.top.done()) {
        if (r.top.promise().exception) {
            try {
                std::rethrow_exception(r.top.promise().exception);
            } catch (const std::exception& e) {
                Log::Error(fmt::format("A routine of {} ended with an exception: {}",
                                       r.owner ? r.owner->GetObject().Path() : "?", e.what()));
            } catch (...) {
                Log::Error("A routine ended with an unknown exception");
            }
        }
        Finish(r);
    } else if (r.stopRequested) {
        Finish(r);
    }
}

void RoutineScheduler::Finish(RoutineRecord& r) {
    if (r.done) return;
    // Set before the frame is destroyed, because destructors of the routine's locals may call back
    // and try to stop it again.
    r.done = true;
    // Without this the target would keep a link to a record that may soon serve another routine.
    if (r.wait == WaitKind::Routine) Unlink(r);
    r.wait = WaitKind::None;
    if (r.top) {
        // Nested routines live in their parents' frames, so destroying the top one ends the whole
        // chain.
        r.top.destroy();
        r.top = nullptr;
    }
    r.leaf = nullptr;
    if (r.owner) r.owner->m_RoutineCount -= 1;
    r.owner = nullptr;
    WakeWaiters(r);
    m_NeedsCompact = true;
    if (!m_InPass) Compact();
}

void RoutineScheduler::Kill(RoutineRecord& r) {
    if (r.done) return;
    if (r.running) {
        r.stopRequested = true;
        return;
    }
    Finish(r);
}

void RoutineScheduler::Unlink(RoutineRecord& waiter) {
    RoutineRecord* target = waiter.waitTarget;
    waiter.waitTarget = nullptr;
    if (!target) return;
    // Walks the links rather than the records, so the first waiter needs no special case.
    RoutineRecord** link = &target->firstWaiter;
    while (*link) {
        if (*link == &waiter) {
            *link = waiter.nextWaiter;
            break;
        }
        link = &(*link)->nextWaiter;
    }
    waiter.nextWaiter = nullptr;
}

void RoutineScheduler::WakeWaiters(RoutineRecord& r) {
    RoutineRecord* w = r.firstWaiter;
    r.firstWaiter = nullptr;
    while (w) {
        RoutineRecord* next = w->nextWaiter;
        w->nextWaiter = nullptr;
        w->waitTarget = nullptr;
        w->wait = WaitKind::None;
        // Waiters are queued instead of resumed here, since Finish can run in the middle of a walk
        // or another routine. The generation lets DrainWakes drop a waiter that ended in the
        // meantime.
        m_Wakes.push_back({w, w->generation});
        w = next;
    }
}

void RoutineScheduler::DrainWakes() {
    // Waiters resume in the frame their routine finished; a waiter woken by a
    // routine that ended outside the pass (stopped during a per-frame call)
    // resumes in this frame's pass.
    while (!m_Wakes.empty()) {
        const Wake wake = m_Wakes.front();
        m_Wakes.erase(m_Wakes.begin());
        RoutineRecord& r = *wake.record;
        if (r.generation != wake.generation || r.done || !r.inUse || r.running) continue;
        Resume(r);
    }
}

bool RoutineScheduler::IsReady(const RoutineRecord& r) const {
    const std::uint64_t frame = Time::FrameCount();
    switch (r.wait) {
        case WaitKind::NextFrame:
            return frame > r.waitFrame;
        case WaitKind::Seconds:
            // A wait of 0.5 s begun at time 2.0 is due at 2.5; the epsilon accepts a sum of frame
            // times that falls a hair short. A wait of 0 s still lasts until the next frame.
            return frame > r.waitFrame && Time::Now() + Time::c_Epsilon >= r.waitUntil;
        case WaitKind::Custom:
            return frame > r.waitFrame && !r.custom->keepWaiting();
        case WaitKind::Routine:
            // Such a routine is resumed through the wake queue, not by polling.
            return false;
        case WaitKind::None:
            return false;
    }
    return false;
}

void RoutineScheduler::RunFrame() {
    m_InPass = true;
    DrainWakes();
    // Routines started during the pass lie beyond this count; Start has already run them to their
    // first wait.
    const std::size_t count = m_Active.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineRecord& r = *m_Active[i];
        if (r.done || r.running || r.stopRequested) continue;
        if (!IsReady(r)) continue;
        Resume(r);
        // Draining after each routine lets a chain of waiters finish within one frame.
        DrainWakes();
    }

    const double now = Time::Now();
    const std::uint64_t frame = Time::FrameCount();
    const std::size_t invokeCount = m_Invokes.size();
    for (std::size_t i = 0; i < invokeCount; ++i) {
        if (!m_Invokes[i].live) continue;
        // A call with delay 0 made in frame 10 runs in frame 11 at the earliest.
        if (m_Invokes[i].frame >= frame || now + Time::c_Epsilon < m_Invokes[i].due) continue;
        // Cleared before the call, so IsInvoking no longer counts it while it runs.
        m_Invokes[i].live = false;
        // The call may schedule more calls and so grow the table: copy first.
        const DelayedCall call = m_Invokes[i];
        call.fn(*call.owner);
        DrainWakes();
    }
    std::erase_if(m_Invokes, [](const DelayedCall& c) { return !c.live; });

    m_InPass = false;
    Compact();
}

void RoutineScheduler::Compact() {
    if (!m_NeedsCompact) return;
    // Keeps the remaining routines in start order, which is the order RunFrame resumes them in.
    // Slots become free here, not in Finish, so a record is not reused while a walk may still
    // point to it.
    m_NeedsCompact = false;
    std::size_t out = 0;
    for (std::size_t i = 0; i < m_Active.size(); ++i) {
        RoutineRecord* r = m_Active[i];
        if (r->done) {
            r->inUse = false;
            m_Free.push_back(r->slot);
        } else {
            m_Active[out++] = r;
        }
    }
    m_Active.resize(out);
}

// A routine of this owner that is running right now, perhaps the caller itself, is only marked and
// ends when it next suspends. Routines of other owners that waited for a stopped one are queued to
// go on.
void RoutineScheduler::StopOwnedBy(const Component& owner, bool cancelInvokes) {
    // Compaction waits until the walk is over.
    const bool wasInPass = m_InPass;
    m_InPass = true;
    if (owner.m_RoutineCount > 0) {
        for (std::size_t i = 0; i < m_Active.size(); ++i) {
            RoutineRecord& r = *m_Active[i];
            if (!r.done && r.owner == &owner) Kill(r);
        }
    }
    if (cancelInvokes) CancelInvokesOf(owner);
    m_InPass = wasInPass;
    if (!m_InPass) {
        std::erase_if(m_Invokes, [](const DelayedCall& c) { return !c.live; });
        Compact();
    }
}

void RoutineScheduler::StopAll() {
    const bool wasInPass = m_InPass;
    m_InPass = true;
    for (RoutineRecord* r : m_Active) {
        if (r->done) continue;
        if (r->running) {
            r->stopRequested = true;
            continue;
        }
        r->firstWaiter = nullptr;  // everything goes; nobody is woken
        if (r->wait == WaitKind::Routine) Unlink(*r);
        Finish(*r);
    }
    m_Wakes.clear();
    m_Invokes.clear();
    m_InPass = wasInPass;
    Compact();
}

void RoutineScheduler::Invoke(Component& owner, DelayedFn fn, double delay) {
    // The current frame is stored so that the call cannot run in the frame that scheduled it.
    m_Invokes.push_back({&owner, fn, Time::Now() + delay, Time::FrameCount(), true});
}

void RoutineScheduler::CancelInvokesOf(const Component& owner) {
    for (DelayedCall& c : m_Invokes)
        if (c.owner == &owner) c.live = false;
    // During a pass entries are only marked dead, because RunFrame walks this table by index and
    // erases them at its end.
    if (!m_InPass) std::erase_if(m_Invokes, [](const DelayedCall& c) { return !c.live; });
}

bool RoutineScheduler::IsInvoking(const Component& owner) const {
    return std::any_of(m_Invokes.begin(), m_Invokes.end(),
                       [&](const DelayedCall& c) { return c.live && c.owner == &owner; });
}

std::size_t RoutineScheduler::ActiveCount() const {
    // Finished routines can stay in the list until compaction, so its size alone would count too
    // many.
    return static_cast<std::size_t>(
        std::count_if(m_Active.begin(), m_Active.end(), [](const RoutineRecord* r) { return !r->done; }));
}

}  // namespace platform

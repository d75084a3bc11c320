/*
 * Counts heap allocations by replacing the global operator new and delete for the program when
 * ES_COUNT_ALLOCATIONS is set. Single and array forms of new end in NoteAllocation, which consults
 * an optional filter before raising the counter. Frees are not subtracted, so callers compare two
 * readings.
 */
#include "tests/support/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_Allocations{0};
// Null means no filter, and then every noted allocation counts.
std::atomic<bool (*)()> g_Ignore{nullptr};

// Every counted allocation passes here: a debugger breaks on it to find them.
[[gnu::noinline, maybe_unused]] void NoteAllocation() {
    // The filter runs inside operator new, so it must not allocate with new itself or it would
    // call itself without end.
    if (bool (*ignore)() = g_Ignore.load(std::memory_order_relaxed); ignore && ignore()) return;
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

long AllocationCount() {
    return g_Allocations.load();
}

void SetAllocationFilter(bool (*ignore)()) {
    g_Ignore.store(ignore);
}

#if ES_COUNT_ALLOCATIONS
// The replacements pair malloc with free throughout; g++ sees only the free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    NoteAllocation();
    // malloc may return null for size 0; asking for one byte leaves null to mean failure alone.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // Forwards without noting, or an array would count twice.
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    NoteAllocation();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t align) {
    NoteAllocation();
    const std::size_t a = static_cast<std::size_t>(align);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at
    // 16 become 32.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
// Memory from aligned_alloc is released by plain free, so the alignment is not needed here.
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
#endif

// Counts calls of the global operator new in a test executable, for tests
// that check that a path allocates nothing: link es_test_alloc_counter and
// compare AllocationCount() before and after the path.
#pragma once

// Sanitizer builds keep their own allocator: it pairs every new with its
// delete across the shared libraries too, and a replacement here would break
// that pairing. There nothing is counted and the tests that need the count
// skip themselves (see ES_SKIP_UNLESS_ALLOCATIONS_COUNTED).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ES_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ES_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef ES_COUNT_ALLOCATIONS
#define ES_COUNT_ALLOCATIONS 1
#endif

#define ES_SKIP_UNLESS_ALLOCATIONS_COUNTED() \
    if (!ES_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted in sanitizer builds"

// Allocations since the program started (0 where they are not counted).
long AllocationCount();

// Allocations for which `ignore` returns true are not counted (those of a
// library the test has no say over, such as a runtime it loads); null counts
// them all. `ignore` must not allocate.
void SetAllocationFilter(bool (*ignore)());

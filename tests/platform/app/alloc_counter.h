// Counts calls of the global operator new in a test executable, for tests
// that check that a path allocates nothing.
#pragma once

long AllocationCount();

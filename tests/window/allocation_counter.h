#pragma once
#include <atomic>

namespace fixtures {

// C++ heap allocations made by this process so far.
long AllocationCount();

}  // namespace fixtures

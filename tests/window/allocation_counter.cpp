// Counts every C++ heap allocation of the window test program, so a test can prove that a warmed
// frame allocates nothing. The driver's own malloc calls are not ours and are not counted.
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace fixtures {
namespace {
std::atomic<long> allocations{0};
}

long AllocationCount() {
    return allocations.load();
}

}  // namespace fixtures

void* operator new(std::size_t size) {
    fixtures::allocations.fetch_add(1);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return ::operator new(size);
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

// Counting the heap allocations of a test program's own thread: how many, and the
// largest, while an AllocationCounter lives.
//
// Including this header replaces the global operator new and delete of the whole
// program with ones that allocate with malloc (which the sanitizer build watches too)
// and count. So it is included by exactly one file of a test area that is a program
// of its own, never by the kit's library, whose objects every area links.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace testsupport {

namespace countingnew {

// Only the thread that made a counter counts, only while it lives.
inline thread_local bool counting = false;
inline thread_local long allocations = 0;
inline thread_local std::size_t largest = 0;

inline void* Allocate(std::size_t size) {
    if (counting) {
        ++allocations;
        largest = size > largest ? size : largest;
    }
    if (void* memory = std::malloc(size != 0 ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace countingnew

class AllocationCounter {
public:
    AllocationCounter() {
        countingnew::allocations = 0;
        countingnew::largest = 0;
        countingnew::counting = true;
    }
    ~AllocationCounter() { countingnew::counting = false; }
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    long count() const { return countingnew::allocations; }
    // The size of the largest allocation counted, in bytes.
    std::size_t largest() const { return countingnew::largest; }
};

}  // namespace testsupport

void* operator new(std::size_t size) {
    return testsupport::countingnew::Allocate(size);
}
void* operator new[](std::size_t size) {
    return testsupport::countingnew::Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return testsupport::countingnew::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return testsupport::countingnew::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

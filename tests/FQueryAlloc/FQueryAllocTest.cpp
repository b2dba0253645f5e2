// A selection of up to four display objects lives in the selection object itself:
// building, copying, reading and clearing it allocate nothing on the heap. This
// area is its own program because it replaces the global operator new with one
// that counts (and allocates with malloc, which the sanitizer build watches too).
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/FlashSprite.h"
#include "Flash/fquery/fquery.h"

namespace {

// Counted only while a counter is alive; only the test's thread counts.
thread_local bool countAllocations = false;
thread_local long countedAllocations = 0;

void* CountedAllocation(std::size_t size) {
    if (countAllocations) {
        ++countedAllocations;
    }
    if (void* memory = std::malloc(size != 0 ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}

class AllocationCounter {
public:
    AllocationCounter() {
        countedAllocations = 0;
        countAllocations = true;
    }
    ~AllocationCounter() { countAllocations = false; }
    long count() const { return countedAllocations; }
};

}  // namespace

void* operator new(std::size_t size) {
    return CountedAllocation(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocation(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAllocation(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAllocation(size);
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

namespace {

using fquery::FQuerySelector;

TEST(FQuerySelectorAllocation, UpToFourElementsNeedNoHeap) {
    std::vector<IFlashDisplayObject*> objects;
    for (int i = 0; i < 5; ++i) {
        objects.push_back(CreateStandAloneObject<CPrototype<FlashSprite>>());
    }
    {
        // The counter itself is honest: a heap array is counted.
        AllocationCounter counter;
        int* volatile array = new int[3];
        delete[] array;
        EXPECT_EQ(counter.count(), 1);
    }
    {
        AllocationCounter counter;
        FQuerySelector selection;
        for (int i = 0; i < 4; ++i) {
            selection.add(objects[i]);
        }
        FQuerySelector copy(selection);
        FQuerySelector assigned(objects[4]);
        assigned = copy;
        EXPECT_EQ(assigned.size(), 4);
        EXPECT_EQ(selection.get(3), objects[3]);
        selection.unique().filter([](IFlashDisplayObject*) { return true; });
        selection.clear();
        selection.add(objects[0]);
        EXPECT_EQ(counter.count(), 0);
        EXPECT_EQ(selection.capacity(), 4);
    }
    {
        // The fifth element moves the selection to the heap: one array.
        FQuerySelector selection;
        for (int i = 0; i < 4; ++i) {
            selection.add(objects[i]);
        }
        AllocationCounter counter;
        selection.add(objects[4]);
        EXPECT_EQ(counter.count(), 1);
        EXPECT_EQ(selection.capacity(), 9);
    }
    for (IFlashDisplayObject* object : objects) {
        EXPECT_EQ(object->getRefCount(), 2);
        object->release();
    }
    FlashMarkSweep::shutdown();
}

}  // namespace

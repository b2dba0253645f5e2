// A selection of up to four display objects lives in the selection object itself:
// building, copying, reading and clearing it allocate nothing on the heap. This
// area is its own program because it replaces the global operator new with one
// that counts (Support/CountingNew.h).
#include <gtest/gtest.h>

#include <vector>

#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/FlashSprite.h"
#include "Flash/fquery/fquery.h"
#include "Support/CountingNew.h"

namespace {

using fquery::FQuerySelector;
using testsupport::AllocationCounter;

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

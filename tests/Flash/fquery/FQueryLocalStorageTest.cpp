// Local storage of display objects and the factory scheme of the UI behaviours:
// one storage per object holding one behaviour per key, refused second requests,
// and the life time the collector gives storages and behaviours.
#include <gtest/gtest.h>

#include <algorithm>

#include "Flash/FQueryUIKit.h"
#include "Flash/FlashTestObjects.h"
#include "Flash/fquery/LocalStorage.h"
#include "Flash/fquery/fquery.h"
#include "Flash/fquery/ui/Button.h"
#include "Flash/fquery/ui/Pressable.h"
#include "Flash/fquery/ui/UIElement.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"

using namespace flashtest;
using fquery::FQuerySelector;
using fquery::LocalStorage;
using fquery::LocalStorageDictionary;
using fquery::ui::Button;
using fquery::ui::Pressable;

namespace {

using Strings = std::vector<std::string>;

class FQueryLocalStorageTest : public FlashTest {};

bool JournalHasLine(const std::string& line) {
    const std::vector<std::string>& calls = TheJournal().calls;
    return std::find(calls.begin(), calls.end(), line) != calls.end();
}

TEST_F(FQueryLocalStorageTest, SecondRequestWarnsPerObjectAndOtherKeysStillEquip) {
    IFlashDisplayObject* first = NewLeaf("first");
    IFlashDisplayObject* second = NewLeaf("second");
    FQuerySelector selection(first);
    selection.add(second);
    fquery::ui::CreateButtons(selection);
    Button* firstButton = BehaviourOf<Button>(first, "button");
    Button* secondButton = BehaviourOf<Button>(second, "button");
    ASSERT_NE(firstButton, nullptr);
    ASSERT_NE(secondButton, nullptr);

    testsupport::LogRecorder::Instance().Clear();
    fquery::ui::CreateButtons(selection);
    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::WARN),
              Strings(2, ":button() called twice for the same IFlashDisplayObject"));
    EXPECT_EQ(BehaviourOf<Button>(first, "button"), firstButton);
    EXPECT_EQ(BehaviourOf<Button>(second, "button"), secondButton);

    fquery::ui::CreatePressables(selection);
    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::WARN), Strings{});
    // One storage per object, holding both keys.
    LocalStorageDictionary* storages = LocalStorageDictionary::instance();
    ASSERT_NE(storages, nullptr);
    EXPECT_EQ(storages->size(), 2u);
    for (IFlashDisplayObject* object : {first, second}) {
        SCOPED_TRACE(object->getName());
        LocalStorage* storage = storages->find(object);
        ASSERT_NE(storage, nullptr);
        EXPECT_EQ(storage->count("button"), 1u);
        EXPECT_EQ(storage->count("pressable"), 1u);
        EXPECT_EQ(storage->count("anchor"), 0u);
        EXPECT_NE(BehaviourOf<Pressable>(object, "pressable"), nullptr);
    }
    fquery::ui::CreatePressables(selection);
    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::WARN),
              Strings(2, "::press() called twice for the same IFlashDisplayObject"));
}

// A behaviour that notes the current object while it is equipped.
class ProbeBehaviour : public fquery::ui::UIElement {
public:
    IFlashDisplayObject* object = nullptr;
    IFlashDisplayObject* currentWhileEquipped = nullptr;
};

TEST_F(FQueryLocalStorageTest, FactoryEquipsEachObjectAsTheCurrentObject) {
    IFlashDisplayObject* outside = NewLeaf("outside");
    IFlashDisplayObject* a = NewLeaf("a");
    IFlashDisplayObject* b = NewLeaf("b");
    FQuerySelector selection(a);
    selection.add(b);
    const size_t registered = FlashMarkSweep::getObjectCount();
    fquery::CurrentObjectScope scope(outside);
    FQuerySelector& result = fquery::ui::CreateBehaviours<ProbeBehaviour>(
        selection, "probe", "probe twice", [](ProbeBehaviour& probe, IFlashDisplayObject* object) {
            probe.object = object;
            probe.currentWhileEquipped = fquery::currentObject;
        });
    EXPECT_EQ(&result, &selection);
    EXPECT_EQ(fquery::currentObject, outside);
    for (IFlashDisplayObject* object : {a, b}) {
        SCOPED_TRACE(object->getName());
        ProbeBehaviour* probe = BehaviourOf<ProbeBehaviour>(object, "probe");
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->object, object);
        EXPECT_EQ(probe->currentWhileEquipped, object);
        // The collector's reference is the only one.
        EXPECT_EQ(probe->getRefCount(), 1);
    }
    // The dictionary, two storages and two behaviours joined the collector.
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), registered + 5);

    // An index outside the selection is the selection's report; no storage.
    testsupport::ReportRecorder reports;
    EXPECT_EQ(fquery::storageFor(selection, 2), nullptr);
    EXPECT_TRUE(reports.HasMessage("0 <= _index && _index < numTargets"));
}

TEST_F(FQueryLocalStorageTest, StorageLivesWithItsObjectAndDiesOneCollectionAfterIt) {
    EXPECT_EQ(LocalStorageDictionary::instance(), nullptr);
    LiveSprite* holder = NewSprite("holder");
    D(holder)->addRef();
    IFlashDisplayObject* box = NewLeaf("box");
    holder->addChild(box);
    FQuerySelector selection(box);
    fquery::ui::CreateButtons(selection);
    fquery::ui::CreatePressables(selection);
    selection.clear();
    LocalStorageDictionary* storages = LocalStorageDictionary::instance();
    ASSERT_NE(storages, nullptr);
    // Registered and given a reference never given back: a root of every collection.
    EXPECT_EQ(storages->getRefCount(), 2);
    Button* button = BehaviourOf<Button>(box, "button");

    // While the object lives, its storage and behaviours live.
    FlashMarkSweep::collect();
    FlashMarkSweep::collect();
    EXPECT_EQ(LocalStorageDictionary::instance(), storages);
    EXPECT_EQ(BehaviourOf<Button>(box, "button"), button);

    // Detached, the object dies in the next collection: its behaviours do not keep
    // it alive, and its entry leaves the dictionary in the same sweep.
    holder->removeChild(box);
    const size_t before = FlashMarkSweep::getObjectCount();
    FlashMarkSweep::collect();
    EXPECT_TRUE(JournalHasLine("destroyed box"));
    EXPECT_EQ(storages->find(box), nullptr);
    EXPECT_EQ(storages->size(), 0u);
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), before - 1);
    // The next collection destroys the storage and both behaviours.
    FlashMarkSweep::collect();
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), before - 4);

    // A new object starts with an empty storage of its own.
    IFlashDisplayObject* next = NewLeaf("next");
    LocalStorage* fresh = fquery::storageFor(FQuerySelector(next), 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->count("button"), 0u);
    EXPECT_EQ(fresh->count("pressable"), 0u);
    EXPECT_EQ(storages->size(), 1u);
    D(holder)->release();
}

}  // namespace

#include "Flash/fquery/LocalStorage.h"

#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/fquery/fquery.h"

namespace fquery {

namespace {

LocalStorageDictionary* dictionary = nullptr;

// The collector's forget hook: a dead object's storage leaves the dictionary.
void ForgetStorage(IFlashDisplayObject* object) {
    if (dictionary != nullptr) {
        dictionary->erase(object);
    }
}

// The final pass of the collector ends the run: the dictionary gives back its
// permanent reference and dies with the collector's, so a later run (the next
// test) starts without one.
void DropDictionary() {
    SetCollectorHooks(CollectorHooks());
    LocalStorageDictionary* last = dictionary;
    dictionary = nullptr;
    ReleaseIfAlive(last);
}

}  // namespace

IGCRef* LocalStorage::find(const std::string& key) const {
    const auto entry = _entries.find(key);
    return entry != _entries.end() ? entry->second : nullptr;
}

void LocalStorage::store(const std::string& key, IGCRef* object) {
    _entries.emplace(key, object);
}

void LocalStorage::markChildren() {
    for (const auto& entry : _entries) {
        FlashMarkSweep::writeBarrier(entry.second);
    }
}

LocalStorageDictionary* LocalStorageDictionary::instance() {
    return dictionary;
}

LocalStorageDictionary& LocalStorageDictionary::obtain() {
    if (dictionary == nullptr) {
        CGCRef<LocalStorageDictionary>* made = new CGCRef<LocalStorageDictionary>();
        FlashMarkSweep::registerObject(made);
        // The reference that is never given back: a count above the collector's
        // own makes the dictionary a root of every collection.
        AddRefIfAlive(made);
        dictionary = made;
        CollectorHooks hooks;
        hooks.forgetDead = &ForgetStorage;
        hooks.beforeShutdown = &DropDictionary;
        SetCollectorHooks(hooks);
    }
    return *dictionary;
}

LocalStorage* LocalStorageDictionary::storageOf(IFlashDisplayObject* object) {
    LocalStorage*& storage = _storages[object];
    if (storage == nullptr) {
        CGCRef<LocalStorage>* made = new CGCRef<LocalStorage>();
        FlashMarkSweep::registerObject(made);
        storage = made;
    }
    return storage;
}

LocalStorage* LocalStorageDictionary::find(IFlashDisplayObject* object) const {
    const auto entry = _storages.find(object);
    return entry != _storages.end() ? entry->second : nullptr;
}

void LocalStorageDictionary::markChildren() {
    for (const auto& entry : _storages) {
        FlashMarkSweep::writeBarrier(entry.second);
    }
}

LocalStorage* storageFor(const FQuerySelector& selection, int index) {
    LocalStorageDictionary& storages = LocalStorageDictionary::obtain();
    IFlashDisplayObject* object = selection.get(index);
    return object != nullptr ? storages.storageOf(object) : nullptr;
}

}  // namespace fquery

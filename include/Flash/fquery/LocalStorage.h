// Local storage: named collected objects attached to a display object without
// changing the display-object classes. The fquery UI behaviours live here, one per
// key ("button", "pressable", ...), and get their life time from it.
//
// One LocalStorageDictionary per process maps display objects to their storages.
// It is made on the first request, registered with the collector and given one
// more reference that is never given back, so it is a root of every collection.
// Storages and stored objects are registered with the collector and reached only
// through the dictionary (markChildren greys them); neither map counts what it
// holds, and the display objects themselves are never kept alive by it. When the
// collector declares a display object dead, its entry leaves the dictionary in the
// same sweep (the collector's forget hook), so the next collection destroys the
// storage and the behaviours in it.
// Main thread only. Depends on IGCRef, FlashMarkSweep and the selection.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "Flash/core/IGCRef.h"

class IFlashDisplayObject;

namespace fquery {

class FQuerySelector;

class LocalStorage : public IGCRef {
public:
    virtual ~LocalStorage() = default;

    // The number of entries under the key: 0 or 1.
    size_t count(const std::string& key) const { return _entries.count(key); }
    // The object stored under the key, or null.
    IGCRef* find(const std::string& key) const;
    // Inserts (key, object); a key that is taken keeps its entry.
    void store(const std::string& key, IGCRef* object);

    void markChildren() override;

private:
    std::map<std::string, IGCRef*> _entries;
};

class LocalStorageDictionary : public IGCRef {
public:
    virtual ~LocalStorageDictionary() = default;

    // The process's dictionary, or null before the first request.
    static LocalStorageDictionary* instance();
    // The dictionary, made (and made a permanent root) on the first call.
    static LocalStorageDictionary& obtain();

    // The object's storage, made, registered and entered on first request.
    LocalStorage* storageOf(IFlashDisplayObject* object);
    // The object's storage, or null.
    LocalStorage* find(IFlashDisplayObject* object) const;
    void erase(IFlashDisplayObject* object) { _storages.erase(object); }
    size_t size() const { return _storages.size(); }

    void markChildren() override;

private:
    std::map<IFlashDisplayObject*, LocalStorage*> _storages;
};

// The storage of the selection's element at index (reported by the selection's
// get when out of range; null then).
LocalStorage* storageFor(const FQuerySelector& selection, int index);

}  // namespace fquery

// Small helpers for the tests of the fquery UI behaviours: the behaviour a display
// object keeps in its local storage, and a recorder of the events a behaviour
// sends to its object.
#pragma once

#include <string>
#include <vector>

#include "Flash/events/EventManager.h"
#include "Flash/events/FlashEvent.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/fquery/LocalStorage.h"

namespace flashtest {

// The behaviour stored under the key for the object, or null.
template <class T>
T* BehaviourOf(IFlashDisplayObject* object, const std::string& key) {
    fquery::LocalStorageDictionary* storages = fquery::LocalStorageDictionary::instance();
    fquery::LocalStorage* storage = storages != nullptr ? storages->find(object) : nullptr;
    return storage != nullptr ? dynamic_cast<T*>(storage->find(key)) : nullptr;
}

// Appends "<type> <object name>" to out for each of the types the object hears.
inline void RecordSentEvents(IFlashDisplayObject* object, std::vector<std::string>& out,
                             std::initializer_list<const char*> types) {
    for (const char* type : types) {
        EventManager::getInstance().addHandler(
            object, type,
            EventManager::Callback(
                [&out](FlashEvent& e) {
                    out.push_back(e.getType() + " " + e.getCurrentTarget()->getName());
                },
                0x5e47u),
            false);
    }
}

}  // namespace flashtest

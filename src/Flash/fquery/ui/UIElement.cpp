/*
 * Shared helpers of the UI behaviours: part lookup by path, a check that an object's local storage
 * still holds a given behaviour, and null-tolerant wrappers that bind, unbind and dispatch through
 * the global event manager.
 */
#include "Flash/fquery/ui/UIElement.h"

#include "Core/Log.h"
#include "Flash/events/FlashEvent.h"

namespace fquery {
namespace ui {

IFlashDisplayObject* FindPart(IFlashDisplayObject* object, const std::string& path) {
    // The children lookup of a selection of the object alone: one path from one
    // element gives that element's resolved object or nothing.
    return resolvePath(object, path);
}

// True only when the dictionary exists, the object has storage, and the key maps to this very
// behaviour; only pointers are compared.
bool IsStoredUnder(const IFlashDisplayObject* object, const char* key, const IGCRef* behaviour) {
    const LocalStorageDictionary* storages = LocalStorageDictionary::instance();
    const LocalStorage* storage =
        storages != nullptr ? storages->find(const_cast<IFlashDisplayObject*>(object)) : nullptr;
    return storage != nullptr && storage->find(key) == behaviour;
}

void BindHandler(IFlashDisplayObject* object, const std::string& type,
                 const EventManager::Callback& handler) {
    // A null object binds nothing, so callers may pass a part that was not found.
    if (object != nullptr) {
        EventManager::getInstance().addHandler(object, type, handler, false);
    }
}

void UnbindHandler(IFlashDisplayObject* object, const std::string& type,
                   const EventManager::Callback& handler) {
    if (object != nullptr) {
        EventManager::getInstance().removeHandler(object, type, handler);
    }
}

void SendToObject(IFlashDisplayObject* object, FlashEvent& event) {
    if (object != nullptr) {
        EventManager::getInstance().dispatchToTarget(object, event);
    }
}

// Builds a plain event of that type and dispatches it to the object, so a null object sends
// nothing.
void SendToObject(IFlashDisplayObject* object, const std::string& type) {
    FlashEvent event(type, true);
    SendToObject(object, event);
}

void WriteBehaviourWarning(const char* warning) {
    WriteWarning(warning);
}

}  // namespace ui
}  // namespace fquery

// fquery::ui::UIElement: the base of the UI behaviours, small native objects that
// turn a display object into a control (Pressable, Button, Anchor, Checkbox,
// ToggleButton, Radio, Scroller). A behaviour binds native handlers (named by its
// class and operation, Flash/events/CallHandlerWithRTCheck.h) on its display object,
// finds named child parts of it, and sends events of its own to it.
//
// Each behaviour is made as CGCRef<T>, registered with the collector and stored in
// its display object's local storage under its key, which keeps it reachable; it
// holds its display object, parts and stage root as plain pointers and never keeps
// them alive. CreateBehaviours is the one factory scheme all of them share.
// Main thread only. Depends on IGCRef, CGCRef, the collector, the event manager,
// the selection and the local storage.
#pragma once

#include <string>

#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/IGCRef.h"
#include "Flash/events/EventManager.h"
#include "Flash/fquery/LocalStorage.h"
#include "Flash/fquery/fquery.h"
#include "Utils/Lifeline.h"

class FlashEvent;
class IFlashDisplayObject;

namespace fquery {
namespace ui {

class UIElement : public IGCRef {
public:
    virtual ~UIElement() = default;
    // Behaviours keep nothing collected alive; the radio overrides this.
    void markChildren() override {}

    // The behaviour's lifeline, for the copies of its native handlers; it ends
    // with the behaviour.
    Lifeline* acquireLifeline() { return _lifeline.Acquire(); }

private:
    LifelineOwner _lifeline;
};

// The part of the object under the dotted path of child names, or null.
IFlashDisplayObject* FindPart(IFlashDisplayObject* object, const std::string& path);

// Whether the object still lives and keeps the behaviour in its local storage under
// the key. The collector's sweep takes a dead object's entry out of the dictionary,
// while the behaviours stored for it live on until the next collection: a behaviour
// reached in that window (through the stage root, through its group) asks this
// before it touches its object or parts. Only pointers are compared, so a dead
// object is never read.
bool IsStoredUnder(const IFlashDisplayObject* object, const char* key, const IGCRef* behaviour);

// Binds a native handler on the object (no capture); one object and type keep one
// handler of an identity.
void BindHandler(IFlashDisplayObject* object, const std::string& type,
                 const EventManager::Callback& handler);
// Removes the object's handler of the type with the handler's identity.
void UnbindHandler(IFlashDisplayObject* object, const std::string& type,
                   const EventManager::Callback& handler);
// Delivers the event (its upward flag set by its maker) to the object's own handlers.
void SendToObject(IFlashDisplayObject* object, FlashEvent& event);
// SendToObject with a new FlashEvent of the type.
void SendToObject(IFlashDisplayObject* object, const std::string& type);

// The factory scheme of every behaviour: for each selected object in order, with
// that object as the current object: take its local storage; when the key is taken,
// log the warning and go on; otherwise make a T, register it with the collector, run
// initialise(behaviour, object) and store it under the key. The previous current
// object is restored at the end. Returns the selection.
template <class T, class Initialise>
FQuerySelector& CreateBehaviours(FQuerySelector& selection, const char* key, const char* warning,
                                 Initialise initialise);

void WriteBehaviourWarning(const char* warning);

template <class T, class Initialise>
FQuerySelector& CreateBehaviours(FQuerySelector& selection, const char* key, const char* warning,
                                 Initialise initialise) {
    for (int i = 0; i < selection.size(); ++i) {
        IFlashDisplayObject* object = selection.at(i);
        CurrentObjectScope current(object);
        LocalStorage* storage = storageFor(FQuerySelector(object), 0);
        if (storage == nullptr) {
            continue;
        }
        if (storage->count(key) != 0) {
            WriteBehaviourWarning(warning);
            continue;
        }
        CGCRef<T>* behaviour = new CGCRef<T>();
        FlashMarkSweep::registerObject(behaviour);
        initialise(static_cast<T&>(*behaviour), object);
        storage->store(key, behaviour);
    }
    return selection;
}

}  // namespace ui
}  // namespace fquery

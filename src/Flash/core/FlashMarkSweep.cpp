#include "Flash/core/FlashMarkSweep.h"

#include <cstdio>
#include <deque>
#include <set>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Core/Log.h"
#include "Core/Script.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/EventManager.h"
#include "Utils/Checks.h"

namespace {

typedef boost::intrusive_ptr<IGCRef> GCRefPtr;

// The collector's three lists, each built at its own place in static set-up.
std::deque<GCRefPtr>& AllObjects() {
    static std::deque<GCRefPtr> objects;
    return objects;
}

std::deque<GCRefPtr>& StackRefs() {
    static std::deque<GCRefPtr> stackRefs;
    return stackRefs;
}

std::deque<IGCRef*>& Grey() {
    static std::deque<IGCRef*> grey;
    return grey;
}

int16_t unmarkedColor = 1;
int16_t markedColor = 0;

void GreyIfUnmarked(IGCRef* object) {
    if (object->getMark() == unmarkedColor) {
        Grey().push_back(object);
        object->setMark(markedColor);
    }
}

std::set<ICleanable*>& Cleanables() {
    static std::set<ICleanable*> cleanables;
    return cleanables;
}

}  // namespace

void FlashMarkSweep::setUpLists() {
    AllObjects();
    StackRefs();
    Grey();
}

void FlashMarkSweep::registerObject(IGCRef* object) {
    AllObjects().push_back(GCRefPtr(object));
    object->setMark(unmarkedColor);
}

void FlashMarkSweep::writeBarrier(IGCRef* object) {
    GreyIfUnmarked(object);
}

void FlashMarkSweep::pushStackRef(IGCRef* object) {
    StackRefs().push_back(GCRefPtr(object));
}

void FlashMarkSweep::popStackRef() {
    std::deque<GCRefPtr>& stack_refs = StackRefs();
    Assert(!stack_refs.empty());
    if (!stack_refs.empty()) {
        stack_refs.pop_back();
    }
}

void FlashMarkSweep::collect() {
    std::deque<GCRefPtr>& objects = AllObjects();
    std::deque<IGCRef*>& grey = Grey();

    // Roots: whatever someone besides the collector counts, and the stack roots.
    size_t rootRefs = 0;
    for (const GCRefPtr& object : objects) {
        if (object->getRefCount() > 1) {
            ++rootRefs;
            GreyIfUnmarked(object.get());
        }
    }
    size_t stackRefs = 0;
    for (const GCRefPtr& object : StackRefs()) {
        if (object->getRefCount() > 1) {
            ++stackRefs;
            GreyIfUnmarked(object.get());
        }
    }

    while (!grey.empty()) {
        IGCRef* object = grey.back();
        grey.pop_back();
        object->markChildren();
    }

    // Sweep: the unreached get the dead mark and lose their handlers, and the
    // collector drops their references. The list is rebuilt before any of that
    // runs other code (handler callables, destructors), which might register objects.
    const size_t before = objects.size();
    std::deque<GCRefPtr> alive;
    std::vector<GCRefPtr> dead;
    std::vector<IGCRef*> found;
    for (GCRefPtr& object : objects) {
        const int mark = object->getMark();
        if (mark == markedColor) {
            alive.push_back(std::move(object));
            continue;
        }
        if (mark == unmarkedColor) {
            object->setMark(IGCRef::kDeadMark);
            found.push_back(object.get());
        }
        dead.push_back(std::move(object));
    }
    objects.swap(alive);
    for (IGCRef* object : found) {
        forgetObject(object);
    }
    const size_t removed = dead.size();
    dead.clear();

    const float garbage =
        before == 0 ? 0.0f : static_cast<float>(removed) * 100.0f / static_cast<float>(before);
    char line[256];
    std::snprintf(line, sizeof(line),
                  "GC status: %zu root references, %zu stack references, GC iteration ended, "
                  "%zu alive, %zu dead (%.2f%% garbage)",
                  rootRefs, stackRefs, objects.size(), removed, static_cast<double>(garbage));
    WriteMessage(line);

    std::swap(unmarkedColor, markedColor);
}

void FlashMarkSweep::shutdown() {
    std::deque<IGCRef*>& grey = Grey();
    Assert(grey.empty());
    std::deque<IGCRef*>().swap(grey);

    std::deque<GCRefPtr>& stack_refs = StackRefs();
    Assert(stack_refs.empty());
    while (!stack_refs.empty()) {
        stack_refs.pop_back();
    }

    // Last first. An object that only the collector holds dies here: its handlers
    // go first, as in a sweep, so that no later object at its address inherits them.
    std::deque<GCRefPtr>& objects = AllObjects();
    while (!objects.empty()) {
        GCRefPtr object = std::move(objects.back());
        objects.pop_back();
        if (object->getRefCount() == 1) {
            forgetObject(object.get());
        }
    }
}

size_t FlashMarkSweep::getObjectCount() {
    return AllObjects().size();
}

size_t FlashMarkSweep::getStackRefCount() {
    return StackRefs().size();
}

int16_t FlashMarkSweep::getUnmarkedColor() {
    return unmarkedColor;
}

int16_t FlashMarkSweep::getMarkedColor() {
    return markedColor;
}

void forgetObject(IGCRef* object) {
    if (IFlashDisplayObject* displayObject = dynamic_cast<IFlashDisplayObject*>(object)) {
        EventManager::getInstance().removeAllHandlers(displayObject);
    }
}

ICleanable::ICleanable() {
    RegisterCleanable(this);
}

ICleanable::~ICleanable() {
    UnregisterCleanable(this);
}

void RegisterCleanable(ICleanable* cleanable) {
    Cleanables().insert(cleanable);
}

void UnregisterCleanable(ICleanable* cleanable) {
    Cleanables().erase(cleanable);
}

void CleanupAllCleanables() {
    // Lua first lets go of the display objects scripts no longer use.
    Script::CollectGarbage();
    for (int pass = 0; pass < 2; ++pass) {
        FlashMarkSweep::collect();
        const std::vector<ICleanable*> snapshot(Cleanables().begin(), Cleanables().end());
        for (ICleanable* cleanable : snapshot) {
            if (Cleanables().count(cleanable) != 0) {
                cleanable->cleanup();
            }
        }
    }
}

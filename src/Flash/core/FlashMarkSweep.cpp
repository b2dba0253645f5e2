/*
 * A mark-and-sweep collector over reference-counted objects. Each registered object is held once
 * by the collector. Roots are objects that something else also counts, plus those on the
 * stack-reference list; grey objects mark their children until none are left, and unmarked objects
 * are forgotten and released. The two colours swap after each collection, so survivors need no
 * reset pass. A separate registry of cleanables is collected and cleaned by CleanupAllCleanables.
 */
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

using CollectorRef = boost::intrusive_ptr<IGCRef>;

// The collector's three lists, each built at its own place in static set-up.
std::deque<CollectorRef>& CollectorObjects() {
    // Function-local statics are built on first call and destroyed in reverse order of
    // construction.
    static std::deque<CollectorRef> objects;
    return objects;
}

std::deque<CollectorRef>& CollectorStackRefs() {
    static std::deque<CollectorRef> stackRefs;
    return stackRefs;
}

std::deque<IGCRef*>& CollectorGrey() {
    static std::deque<IGCRef*> grey;
    return grey;
}

// New objects get the unmarked colour. The two values trade places at the end of each collection.
int16_t collectorUnmarkedColor = 1;
int16_t collectorMarkedColor = 0;

void CollectorGreyIfUnmarked(IGCRef* object) {
    // An object is marked as soon as it is greyed, so it enters the grey list at most once per
    // collection.
    if (object->getMark() == collectorUnmarkedColor) {
        CollectorGrey().push_back(object);
        object->setMark(collectorMarkedColor);
    }
}

CollectorHooks collectorHooks;

std::set<ICleanable*>& CleanableRegistry() {
    static std::set<ICleanable*> cleanables;
    return cleanables;
}

}  // namespace

void FlashMarkSweep::setUpLists() {
    // Calling the three accessors here fixes where each list is built in static set-up, and with
    // that where it is destroyed.
    CollectorObjects();
    CollectorStackRefs();
    CollectorGrey();
}

void FlashMarkSweep::registerObject(IGCRef* object) {
    // This is the collector's own reference, so a count of 1 later means that only the collector
    // holds the object.
    CollectorObjects().push_back(CollectorRef(object));
    object->setMark(collectorUnmarkedColor);
}

void FlashMarkSweep::writeBarrier(IGCRef* object) {
    CollectorGreyIfUnmarked(object);
}

void FlashMarkSweep::pushStackRef(IGCRef* object) {
    CollectorStackRefs().push_back(CollectorRef(object));
}

void FlashMarkSweep::popStackRef() {
    std::deque<CollectorRef>& stack_refs = CollectorStackRefs();
    Assert(!stack_refs.empty());
    // The test still guards the pop when Assert does not stop the program, so an unmatched pop
    // does nothing.
    if (!stack_refs.empty()) {
        stack_refs.pop_back();
    }
}

void FlashMarkSweep::collect() {
    std::deque<CollectorRef>& objects = CollectorObjects();
    std::deque<IGCRef*>& grey = CollectorGrey();

    // Roots: whatever someone besides the collector counts, and the stack roots.
    size_t rootRefs = 0;
    for (const CollectorRef& object : objects) {
        // A count above 1 means some holder besides the collector keeps the object, which makes it
        // a root.
        if (object->getRefCount() > 1) {
            ++rootRefs;
            CollectorGreyIfUnmarked(object.get());
        }
    }
    size_t stackRefs = 0;
    for (const CollectorRef& object : CollectorStackRefs()) {
        if (object->getRefCount() > 1) {
            ++stackRefs;
            CollectorGreyIfUnmarked(object.get());
        }
    }

    // Each grey object marks its children, normally through writeBarrier as FlashMovieClip does,
    // which greys only the unmarked ones, so the loop ends.
    while (!grey.empty()) {
        IGCRef* object = grey.back();
        grey.pop_back();
        object->markChildren();
    }

    // Sweep: the unreached get the dead mark and lose their handlers, and the
    // collector drops their references. The list is rebuilt before any of that
    // runs other code (handler callables, destructors), which might register objects.
    const size_t before = objects.size();
    std::deque<CollectorRef> alive;
    std::vector<CollectorRef> dead;
    std::vector<IGCRef*> found;
    for (CollectorRef& object : objects) {
        // Marked objects survive. Unmarked ones get the dead mark and are forgotten. An object
        // that already carries the dead mark is dropped without being forgotten again.
        const int mark = object->getMark();
        if (mark == collectorMarkedColor) {
            alive.push_back(std::move(object));
            continue;
        }
        if (mark == collectorUnmarkedColor) {
            object->setMark(IGCRef::kDeadMark);
            found.push_back(object.get());
        }
        dead.push_back(std::move(object));
    }
    // The list is swapped before forgetObject or any destructor runs, so new registrations land in
    // the surviving list.
    objects.swap(alive);
    for (IGCRef* object : found) {
        forgetObject(object);
    }
    const size_t removed = dead.size();
    // This releases the collector's references: an object whose count reaches zero is destroyed
    // here.
    dead.clear();

    // Example: 200 objects before and 50 removed give 25.00% garbage. An empty list gives 0, not a
    // division by zero.
    const float garbage =
        before == 0 ? 0.0f : static_cast<float>(removed) * 100.0f / static_cast<float>(before);
    char line[256];
    std::snprintf(line, sizeof(line),
                  "GC status: %zu root references, %zu stack references, GC iteration ended, "
                  "%zu alive, %zu dead (%.2f%% garbage)",
                  rootRefs, stackRefs, objects.size(), removed, static_cast<double>(garbage));
    WriteMessage(line);

    // Survivors carry the marked colour, which becomes the next round's unmarked colour.
    std::swap(collectorUnmarkedColor, collectorMarkedColor);
}

void FlashMarkSweep::shutdown() {
    if (collectorHooks.beforeShutdown != nullptr) {
        collectorHooks.beforeShutdown();
    }
    std::deque<IGCRef*>& grey = CollectorGrey();
    Assert(grey.empty());
    std::deque<IGCRef*>().swap(grey);

    std::deque<CollectorRef>& stack_refs = CollectorStackRefs();
    Assert(stack_refs.empty());
    while (!stack_refs.empty()) {
        stack_refs.pop_back();
    }

    // Last first. An object that only the collector holds dies here: its handlers
    // go first, as in a sweep, so that no later object at its address inherits them.
    std::deque<CollectorRef>& objects = CollectorObjects();
    while (!objects.empty()) {
        CollectorRef object = std::move(objects.back());
        objects.pop_back();
        // A count of 1 means the object dies when the local reference goes at the end of this
        // iteration, so its handlers are removed first.
        if (object->getRefCount() == 1) {
            forgetObject(object.get());
        }
    }
}

size_t FlashMarkSweep::getObjectCount() {
    return CollectorObjects().size();
}

size_t FlashMarkSweep::getStackRefCount() {
    return CollectorStackRefs().size();
}

int16_t FlashMarkSweep::getUnmarkedColor() {
    return collectorUnmarkedColor;
}

int16_t FlashMarkSweep::getMarkedColor() {
    return collectorMarkedColor;
}

CollectorHooks SetCollectorHooks(CollectorHooks hooks) {
    // Returning the previous hooks lets a caller restore them afterwards.
    const CollectorHooks previous = collectorHooks;
    collectorHooks = hooks;
    return previous;
}

void forgetObject(IGCRef* object) {
    // Only display objects have event handlers or a forgetDead hook, so other objects need nothing
    // here.
    if (IFlashDisplayObject* displayObject = dynamic_cast<IFlashDisplayObject*>(object)) {
        EventManager::getInstance().removeAllHandlers(displayObject);
        if (collectorHooks.forgetDead != nullptr) {
            collectorHooks.forgetDead(displayObject);
        }
    }
}

ICleanable::ICleanable() {
    // Each cleanable is in the registry for exactly its own lifetime.
    RegisterCleanable(this);
}

ICleanable::~ICleanable() {
    UnregisterCleanable(this);
}

void RegisterCleanable(ICleanable* cleanable) {
    CleanableRegistry().insert(cleanable);
}

void UnregisterCleanable(ICleanable* cleanable) {
    CleanableRegistry().erase(cleanable);
}

void CleanupAllCleanables() {
    // Lua first lets go of the display objects scripts no longer use.
    Script::CollectGarbage();
    // The first pass's cleanups may let go of objects, which the second collection can then sweep.
    for (int pass = 0; pass < 2; ++pass) {
        FlashMarkSweep::collect();
        // A snapshot is taken because cleanup may register or unregister cleanables. The count
        // test skips any that left the registry during the loop.
        const std::vector<ICleanable*> snapshot(CleanableRegistry().begin(),
                                                CleanableRegistry().end());
        for (ICleanable* cleanable : snapshot) {
            if (CleanableRegistry().count(cleanable) != 0) {
                cleanable->cleanup();
            }
        }
    }
}

// FlashMarkSweep: the display-object collector, and the registry of cleanables that
// the clean-up driver runs after each collection.
//
// Display objects reference each other in cycles (children mark their parents,
// parents their children), so counting alone never frees a detached tree. Every
// display object (and fquery behaviour object) is registered right after its
// construction; the collector then holds one counted reference to it. A collection
// marks from the roots (objects someone else counts, and the stack roots) through
// markChildren, and drops its reference to every registered object it did not
// reach, which destroys it unless something still counts it. Before that, the
// object gets the dead mark (IGCRef::kDeadMark) and loses its event handlers.
//
// Two colours alternate between collections (1 unmarked and 0 marked at start).
// The write barrier greys an unmarked object at once: an object greyed between two
// collections survives the next one.
//
// Native code that keeps a display object only in a local variable across a call
// that may run scripts or events holds it as a stack root for the call
// (FlashMarkSweep::StackRoot), so a collection run from inside cannot take it.
//
// Collections run only inside CleanupAllCleanables; shutdown is the final pass of
// the orderly application shutdown.
// Main thread only; no lock. Depends on IGCRef, the checks, the log and the Lua
// state (for the Lua collection of the driver).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Flash/core/IGCRef.h"

class FlashMarkSweep {
public:
    // Builds the collector's lists (static set-up calls it at its place in the
    // engine's order).
    static void setUpLists();

    // Takes the collector's reference and gives the object the unmarked colour.
    static void registerObject(IGCRef* object);
    // Greys an object that carries the unmarked colour; nothing otherwise.
    static void writeBarrier(IGCRef* object);
    // Push takes a counted reference; pop releases the top one. Callers keep strict
    // stack order.
    static void pushStackRef(IGCRef* object);
    static void popStackRef();
    // One full collection; logs "GC status: ..." at INFO.
    static void collect();
    // The final pass: drops the stack roots and every registered object.
    static void shutdown();

    // The number of registered objects and of stack roots.
    static size_t getObjectCount();
    static size_t getStackRefCount();
    // The colour registered objects get, and the one marking gives.
    static int16_t getUnmarkedColor();
    static int16_t getMarkedColor();

    // Holds an object as a stack root for its own lifetime, also when an exception
    // passes.
    class StackRoot {
    public:
        explicit StackRoot(IGCRef* object) { pushStackRef(object); }
        ~StackRoot() { popStackRef(); }
        StackRoot(const StackRoot&) = delete;
        StackRoot& operator=(const StackRoot&) = delete;
    };
};

// Forgets what the engine keeps about an object the collector found dead: for a
// display object, every event handler bound to it, then whatever the hooks' layer
// keeps about it.
void forgetObject(IGCRef* object);

// What the collector tells a layer above it that keeps data per display object
// (the fquery local storage installs them when it is first used): forgetDead runs
// from forgetObject for a dead display object after its handlers are gone;
// beforeShutdown runs at the start of the final pass, so the layer can give back
// references it keeps for the whole run. Null members do nothing. Returns the
// previous hooks.
class IFlashDisplayObject;
struct CollectorHooks {
    void (*forgetDead)(IFlashDisplayObject* object) = nullptr;
    void (*beforeShutdown)() = nullptr;
};
CollectorHooks SetCollectorHooks(CollectorHooks hooks);

// An object cleaned after every collection of the clean-up driver. Constructing
// one registers it; its destructor unregisters it.
class ICleanable {
public:
    ICleanable();
    virtual ~ICleanable();
    virtual void cleanup() = 0;

    ICleanable(const ICleanable&) = delete;
    ICleanable& operator=(const ICleanable&) = delete;
};

void RegisterCleanable(ICleanable* cleanable);
void UnregisterCleanable(ICleanable* cleanable);

// The clean-up driver: a full Lua collection, then twice a display-object
// collection followed by the cleanup of every cleanable (those unregistered
// meanwhile are skipped).
void CleanupAllCleanables();

// CallHandlerWithRTCheck<E>: a native event handler that takes any FlashEvent,
// converts it to E with a checked reference cast (std::bad_cast when the event is
// no E) and calls one member operation of its owner with it.
//
// An owner takes its handlers out of the registry before it goes, but a delivery
// runs its own copies of the handlers it found. An owner whose class gives its
// lifeline (Utils/Lifeline.h) through a member acquireLifeline() (one count for
// the caller; the engine's behaviours and scrolling containers do) may go during
// such a delivery: a copy whose owner went meanwhile (a handler before it let the
// collector run) does nothing. Any other owner must outlive every delivery that
// may call it.
//
// Its identity for the EventManager is NativeHandlerIdentity(class seed,
// operation): it names the owner's class and the operation, not the owner, so
// every object of one class that binds one operation binds it under one identity,
// and an object keeps at most one such handler per event type.
// Main thread only. Depends on EventManager, FlashEvent and Lifeline.
#pragma once

#include <cstdint>
#include <functional>
#include <typeinfo>
#include <utility>

#include <boost/intrusive_ptr.hpp>

#include "Flash/events/EventManager.h"
#include "Flash/events/FlashEvent.h"
#include "Utils/Lifeline.h"

// The seed mixed with the four bytes of the operation, lowest byte first:
// h = (h rotated left by 17) XOR (byte × 2049).
inline uint32_t NativeHandlerIdentity(uint32_t classSeed, uint32_t operation) {
    uint32_t h = classSeed;
    for (int i = 0; i < 4; ++i) {
        const uint32_t byte = (operation >> (8 * i)) & 0xFFu;
        h = ((h << 17) | (h >> 15)) ^ (byte * 2049u);
    }
    return h;
}

// A seed for a class from a name that stands for it (FNV-1a of the characters).
constexpr uint32_t NativeHandlerClassSeed(const char* name) {
    uint32_t h = 2166136261u;
    for (const char* c = name; *c != '\0'; ++c) {
        h = (h ^ static_cast<uint8_t>(*c)) * 16777619u;
    }
    return h;
}

// The owner's lifeline where its class gives one; null otherwise.
template <class Owner>
auto AcquireHandlerOwnerLifeline(Owner* owner, int) -> decltype(owner->acquireLifeline()) {
    return owner->acquireLifeline();
}
template <class Owner>
Lifeline* AcquireHandlerOwnerLifeline(Owner*, long) {
    return nullptr;
}

template <class E>
class CallHandlerWithRTCheck {
public:
    template <class Owner>
    CallHandlerWithRTCheck(Owner* owner, void (Owner::*operation)(E&))
        : _owner(AcquireHandlerOwnerLifeline(owner, 0), false),
          _call([owner, operation](E& event) { (owner->*operation)(event); }) {}

    void operator()(FlashEvent& event) const {
        if (_owner == nullptr || _owner->IsAlive()) {
            _call(dynamic_cast<E&>(event));
        }
    }

private:
    boost::intrusive_ptr<Lifeline> _owner;
    std::function<void(E&)> _call;
};

// The EventManager callback of one member operation of an owner.
template <class E, class Owner>
EventManager::Callback MakeNativeHandler(Owner* owner, void (Owner::*operation)(E&),
                                         uint32_t classSeed, uint32_t operationCode) {
    return EventManager::Callback(CallHandlerWithRTCheck<E>(owner, operation),
                                  NativeHandlerIdentity(classSeed, operationCode));
}

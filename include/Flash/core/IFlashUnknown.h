// IFlashUnknown: typed casts between the display list's interfaces, and IPrototype,
// the interface of objects that display objects are copied from.
//
// Each display interface has a small positive id (its kInterfaceId). A concrete
// class lists the ids it answers to in a static, zero-terminated array
// kInterfaceIds; CFlashUnknown<T> (Flash/core/CGCRef.h) implements the casts by
// scanning that list, and a cast to an interface not in the list gives null.
//
// The virtual operations are declared in their fixed slot order, which the Lua
// binding relies on: do not reorder them.
// Depends on IGCRef.
#pragma once

#include <cstdint>

#include "Flash/core/IGCRef.h"

class IPrototype;
class IFlashDisplayObject;
class IFlashText;
class IFlashRasterSprite;
class IFlashSprite;
class IFlashMovieClip;
class IFlashParticleEffect;
class IScrollingContainer;

class IFlashUnknown : public IGCRef {
public:
    virtual IPrototype* asPrototype() = 0;                    // id 3
    virtual IFlashDisplayObject* asDisplayObject() = 0;       // id 1
    virtual IFlashText* asText() = 0;                         // id 6
    virtual IFlashRasterSprite* asRasterSprite() = 0;         // id 4
    virtual IFlashSprite* asSprite() = 0;                     // id 2
    virtual IFlashMovieClip* asMovieClip() = 0;               // id 5
    virtual IFlashParticleEffect* asParticleEffect() = 0;     // id 7
    virtual IScrollingContainer* asScrollingContainer() = 0;  // id 8

protected:
    ~IFlashUnknown() = default;
};

class IPrototype : public IFlashUnknown {
public:
    static constexpr int32_t kInterfaceId = 3;

    // A new object made from this prototype, registered with the collector, whose
    // count of 1 is the collector's own reference. Callers cast it with
    // asDisplayObject.
    virtual IFlashUnknown* createInstance() = 0;

protected:
    ~IPrototype() = default;
};

// The templates that turn a concrete display-list class T into a live object:
//
//   CGCRef<T>          the reference count and the collector mark (IGCRef);
//   CFlashUnknown<T>   the typed casts, from T's list of interface ids;
//   CPrototype<T>      instancing (IPrototype::createInstance) and the owner
//                      reference that instances keep alive;
//   CPrototypeWeak<T>  a prototype whose instances hold the prototype itself as
//                      their owner; one read from an SWL library symbol registers
//                      itself in the symbol's directory entry and holds the
//                      library.
//
// T derives from one display interface (through FlashDisplayObject<I>) and, when it
// is a prototype class, from IPrototype too. Such an object has two interface
// parts; the final overriders here serve both, so it has one count and one mark.
// T supplies markChildren, a static zero-terminated int32_t array kInterfaceIds, a
// virtual destructor and, for prototypes, a copy constructor that follows its
// class's copy rules. A prototype class declares markChildren itself (forwarding to
// its display base's), so that the one declaration serves both of its parts.
//
// The count starts at 0; registration with the collector takes the first
// reference. Release to 0 destroys the object through T's virtual destructor. A
// constructor that throws registers nothing (registration comes after it).
// Main thread only. Depends on IGCRef, IFlashUnknown, the display interfaces,
// ISwlLibrary and FlashMarkSweep.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include <boost/intrusive_ptr.hpp>

#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/core/IFlashMovieClip.h"
#include "Flash/core/IFlashParticleEffect.h"
#include "Flash/core/IFlashRasterSprite.h"
#include "Flash/core/IFlashText.h"
#include "Flash/core/IFlashUnknown.h"
#include "Flash/core/IScrollingContainer.h"
#include "Flash/core/ISwlLibrary.h"

// The IGCRef of an object. A prototype class has two (its IPrototype part and its
// display part); the display part stands for the object.
template <class C>
IGCRef* GCRefOf(C* object) {
    if constexpr (std::is_base_of<IFlashDisplayObject, C>::value) {
        return static_cast<IFlashDisplayObject*>(object);
    } else {
        return object;
    }
}

template <class T>
class CGCRef : public T {
public:
    template <class... Args>
    explicit CGCRef(Args&&... args) : T(std::forward<Args>(args)...) {}
    virtual ~CGCRef() {}

    CGCRef(const CGCRef&) = delete;
    CGCRef& operator=(const CGCRef&) = delete;

    int addRef() final { return ++_refCount; }
    int getRefCount() const final { return _refCount; }
    int release() final {
        if (--_refCount == 0) {
            delete this;
            return 0;
        }
        return _refCount;
    }
    void setMark(int16_t mark) final { _mark = mark; }
    int getMark() const final { return _mark; }

private:
    int32_t _refCount = 0;
    int16_t _mark = 0;
};

template <class T>
class CFlashUnknown : public CGCRef<T> {
public:
    using CGCRef<T>::CGCRef;

    IPrototype* asPrototype() final { return cast<IPrototype>(); }
    IFlashDisplayObject* asDisplayObject() final { return cast<IFlashDisplayObject>(); }
    IFlashText* asText() final { return cast<IFlashText>(); }
    IFlashRasterSprite* asRasterSprite() final { return cast<IFlashRasterSprite>(); }
    IFlashSprite* asSprite() final { return cast<IFlashSprite>(); }
    IFlashMovieClip* asMovieClip() final { return cast<IFlashMovieClip>(); }
    IFlashParticleEffect* asParticleEffect() final { return cast<IFlashParticleEffect>(); }
    IScrollingContainer* asScrollingContainer() final { return cast<IScrollingContainer>(); }

private:
    // The object seen as I when T's list holds I's id; null otherwise.
    template <class I>
    I* cast() {
        if constexpr (std::is_base_of<I, T>::value) {
            for (const int32_t* id = T::kInterfaceIds; *id != 0; ++id) {
                if (*id == I::kInterfaceId) {
                    return static_cast<I*>(this);
                }
            }
        }
        return nullptr;
    }
};

template <class T>
class CPrototype : public CFlashUnknown<T> {
public:
    using CFlashUnknown<T>::CFlashUnknown;

    // A copy of this object's T part with the same owner, registered.
    IFlashUnknown* createInstance() override {
        CPrototype<T>* copy = new CPrototype<T>(static_cast<const T&>(*this));
        copy->setOwner(_owner.get());
        FlashMarkSweep::registerObject(GCRefOf(copy));
        return static_cast<IPrototype*>(copy);
    }

    // The object that must outlive this one (counted; may be null).
    IGCRef* getOwner() const { return _owner.get(); }
    void setOwner(IGCRef* owner) { _owner = owner; }

private:
    boost::intrusive_ptr<IGCRef> _owner;
};

// The symbol a prototype is read from: its library and the prototype field of its
// directory entry.
struct SwlSymbolBinding {
    ISwlLibrary* library = nullptr;
    IPrototype** slot = nullptr;
};

template <class T>
class CPrototypeWeak : public CPrototype<T> {
public:
    // A prototype of no library (nothing to register in, nothing to hold).
    using CPrototype<T>::CPrototype;

    // A prototype read from a library symbol: it writes itself into the slot and
    // holds the library, so that the library outlives it.
    template <class... Args>
    explicit CPrototypeWeak(SwlSymbolBinding symbol, Args&&... args)
        : CPrototype<T>(std::forward<Args>(args)...), _slot(symbol.slot), _library(symbol.library) {
        if (_slot != nullptr) {
            *_slot = static_cast<IPrototype*>(this);
        }
    }

    // Clears the slot and releases the library before the T part goes.
    ~CPrototypeWeak() override {
        if (_slot != nullptr) {
            *_slot = nullptr;
        }
        _library.reset();
    }

    ISwlLibrary* getLibrary() const { return _library.get(); }

    // A plain CPrototype<T> copied from this prototype, holding the prototype itself
    // as its owner (and through it the prototype's own owner), registered.
    IFlashUnknown* createInstance() override {
        CPrototype<T>* copy = new CPrototype<T>(static_cast<const T&>(*this));
        copy->setOwner(GCRefOf(this));
        FlashMarkSweep::registerObject(GCRefOf(copy));
        return static_cast<IPrototype*>(copy);
    }

private:
    IPrototype** _slot = nullptr;
    boost::intrusive_ptr<ISwlLibrary> _library;
};

// A stand-alone object (not made from a prototype): constructs Object (a
// CFlashUnknown<T> or CPrototype<T>) from the arguments, registers it and takes the
// caller's reference, so its count is 2.
template <class Object, class... Args>
Object* CreateStandAloneObject(Args&&... args) {
    Object* object = new Object(std::forward<Args>(args)...);
    IGCRef* ref = GCRefOf(object);
    FlashMarkSweep::registerObject(ref);
    ref->addRef();
    return object;
}

// FlashSprite: the plain container of the display list (Lua class "Sprite") and the
// prototype of sprite symbols. The live object is CPrototype<FlashSprite>, made
// stand-alone with CreateStandAloneObject or copied from a prototype, which
// instances the prototype's children.
// Main thread only. Depends on FlashDisplayObjectContainer and the object model.
#pragma once

#include <cstdint>

#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashDisplayObjectContainer.h"
#include "Flash/core/IFlashUnknown.h"

class FlashSprite : public IPrototype, public FlashDisplayObjectContainer<IFlashSprite> {
public:
    // Prototype, sprite, display object.
    static constexpr int32_t kInterfaceIds[] = {
        IPrototype::kInterfaceId, IFlashSprite::kInterfaceId, IFlashDisplayObject::kInterfaceId, 0};

    // Default state, no children.
    FlashSprite() = default;
    // A copy of a sprite prototype.
    FlashSprite(const FlashSprite& source) = default;

    // Declared here so that it serves both interface parts.
    void markChildren() override { FlashDisplayObjectContainer<IFlashSprite>::markChildren(); }
};

// Compiled once, in FlashSprite.cpp.
extern template class FlashDisplayObject<IFlashSprite>;
extern template class FlashDisplayObjectContainer<IFlashSprite>;
extern template class CPrototype<FlashSprite>;

/*
 * Explicit instantiations emitting the sprite's display-object, container and prototype template
 * code.
 */
#include "Flash/core/FlashSprite.h"

template class FlashDisplayObject<IFlashSprite>;
template class FlashDisplayObjectContainer<IFlashSprite>;
template class CPrototype<FlashSprite>;

// Walks over the parent links of display objects and the per-child steps of
// containers, shared by FlashDisplayObject<T>, FlashDisplayObjectContainer<T> and
// the containers that keep their own child lists.
//
// Every step goes through the objects' virtual operations (getParent,
// localToParent, parentToLocal, ...), so classes that override them are honoured.
// Chains of any depth are handled; the walks loop, they do not recurse.
// Main thread only. Depends on the display interfaces, FlashRender and the event
// manager.
#pragma once

#include "Flash/core/IFlashDisplayObject.h"

class FlashRender;

namespace FlashDisplayTree {

// The topmost ancestor (the object itself when it has no parent).
IFlashDisplayObject* GetRoot(IFlashDisplayObject* object);

// True when candidate is the object or one of its ancestors.
bool IsSelfOrAncestor(IFlashDisplayObject* candidate, IFlashDisplayObject* object);

// The deepest object that is an ancestor of both (an object counts as its own
// ancestor); null when either is null or the roots differ.
IFlashDisplayObject* GetCommonAncestor(IFlashDisplayObject* a, IFlashDisplayObject* b);

// From the object's space to the space above its root, and back.
void LocalToGlobal(const IFlashDisplayObject* object, float& x, float& y);
void GlobalToLocal(const IFlashDisplayObject* object, float& x, float& y);

// From the object's space to the target's (null: as LocalToGlobal).
void LocalToTarget(IFlashDisplayObject* object, float& x, float& y, IFlashDisplayObject* target);

// The box of a rectangle of the object's space (x1, y1)-(x2, y2) in the target's
// space: its four corners converted with localToTarget, their minimum and
// maximum; in place.
void RectToTarget(IFlashDisplayObject* object, IFlashDisplayObject* target, float& x1, float& y1,
                  float& x2, float& y2);

// Moves an object's share of the parents' updatable counts from its old parent to
// its new one (either may be null; nothing when they are the same).
void MoveUpdatableCount(IFlashSprite* from, IFlashSprite* to, int count);

// Draws one child of a container: skipped when invisible or with alpha 0; its
// matrix and colour are multiplied into the renderer's (unless they are the
// identity and opaque white) for the draw and restored afterwards.
void DrawChild(FlashRender& render, IFlashDisplayObject* child);

// Tells a dispatcher container's delegate that it was hit, holding the container
// as a stack root during the call.
void ReportHit(IHitTestDelegate* delegate, IFlashDisplayObject* container, float x, float y);

// Sends a FlashEvent of the type, without upward phase, to the child alone.
void SendChildEvent(IFlashDisplayObject* child, const char* type);

}  // namespace FlashDisplayTree

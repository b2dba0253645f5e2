// Walks over the parent links of display objects and the per-child steps of
// containers, shared by FlashDisplayObject<T>, FlashDisplayObjectContainer<T> and
// the containers that keep their own child lists.
//
// Every step goes through the objects' virtual operations (getParent,
// localToParent, parentToLocal, ...), so classes that override them are honoured.
// Chains of any depth are handled; the walks here loop, they do not recurse.
//
// The walks down a list do recurse, once per level: drawing, hit tests, bounds,
// update collection, the visits, a movie clip's rewind and the copy of a
// prototype's children. So a list is at most kMaxListDepth levels deep, and every
// container asks AcceptsChild before it takes a child (and fquery's wrap asks
// FitsInList before it puts a level in between): a child that would make the list
// deeper is refused, as a failed check that changes nothing.
// Main thread only. Depends on the display interfaces, FlashRender, the movie
// clip's timeline and the event manager.
#pragma once

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/core/Render/FlashRender.h"

namespace FlashDisplayTree {

// The most levels a display list may have: no chain of an object and its
// ancestors holds more objects (a root alone is one level). Lists of 256 levels,
// the depth they are meant for, keep eight times that room, and a dispatch's path
// may still pass the 1024 objects with handlers that the event manager records
// (EventManager::kMaxPathNodes). The sanitizer build takes every walk through
// 2048 levels within 1.7 MB of stack (the copy of a prototype takes the most),
// a fifth of the main thread's.
constexpr int kMaxListDepth = 2048;

// The objects on the chain from the object up to its root: 1 for a root.
int ChainLength(const IFlashDisplayObject* object);

// The levels of the object's subtree: 1 for an object without children. A movie
// clip's children are those of its display list and those of its timeline that
// are off the list for now (later frames put them back). The walk loops, one step
// per object of the subtree, and counts no further than kMaxListDepth + 1 levels.
int SubtreeDepth(IFlashDisplayObject* object);

// Whether the subtree of the object fits below levelsAbove levels (the chain it
// would hang from) within kMaxListDepth. When it does not: a failed check whose
// message is what, then the depth the list would have; the answer is false.
bool FitsInList(int levelsAbove, IFlashDisplayObject* object, const char* what);

// Whether the container may take the object as a child: the object is not null,
// neither the container nor one of its ancestors (the cycle would make every walk
// up the parents loop for ever), and it fits in the list below the container
// (FitsInList; not asked of a child of the container, whose depth stays). Each
// refusal is a failed check (Halt) and the answer false. Its cost: one step per
// ancestor of the container, which the cycle test takes anyway, and one per object
// of the child's subtree (one call for a leaf).
bool AcceptsChild(IFlashDisplayObject* container, IFlashDisplayObject* object);

// The topmost ancestor (the object itself when it has no parent).
IFlashDisplayObject* GetRoot(IFlashDisplayObject* object);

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

// Puts the renderer's matrix and colour back when a child's draw ends, also when
// it ends by an exception; only what was changed is put back.
class ChildRenderState {
public:
    explicit ChildRenderState(FlashRender& render) : _render(render) {}
    ~ChildRenderState() {
        if (_matrixSaved) {
            _render.setMatrix(_matrix);
        }
        if (_colorSaved) {
            _render.setColor(_color);
        }
    }
    ChildRenderState(const ChildRenderState&) = delete;
    ChildRenderState& operator=(const ChildRenderState&) = delete;

    void pushMatrix(const FlashMatrix& matrix) {
        _render.pushMatrix(matrix, _matrix);
        _matrixSaved = true;
    }
    void multiplyColor(const Color& color) {
        _color = _render.setColor(_render.getColor() * color);
        _colorSaved = true;
    }

private:
    FlashRender& _render;
    FlashMatrix _matrix;
    Color _color;
    bool _matrixSaved = false;
    bool _colorSaved = false;
};

// Draws one child of a container: skipped when invisible or with alpha 0; its
// matrix and colour are multiplied into the renderer's (unless they are the
// identity and opaque white) for the draw and restored afterwards. The alpha is
// the colour's alpha byte (what getAlpha answers, as a fraction), so the colour is
// asked for once. Always inline: it is the per-child step of every container's
// draw.
[[gnu::always_inline]] inline void DrawChild(FlashRender& render, IFlashDisplayObject* child) {
    if (!child->getVisible()) {
        return;
    }
    const Color color = child->getColor();
    if (color.alpha == 0) {
        return;
    }
    const FlashMatrix matrix = child->getMatrix();
    ChildRenderState state(render);
    if (!matrix.isIdentity()) {
        state.pushMatrix(matrix);
    }
    if (color != Color()) {
        state.multiplyColor(color);
    }
    child->draw(render);
}

// Tells a dispatcher container's delegate that it was hit, holding the container
// as a stack root during the call.
void ReportHit(IHitTestDelegate* delegate, IFlashDisplayObject* container, float x, float y);

// Sends a FlashEvent of the type, without upward phase, to the child alone.
void SendChildEvent(IFlashDisplayObject* child, const char* type);

}  // namespace FlashDisplayTree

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
#include "Flash/core/Render/FlashRender.h"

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

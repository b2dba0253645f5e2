// The display-object interfaces: IFlashDisplayObject (every object of a display
// list), IFlashSprite (an object with an ordered list of children), and the
// callbacks through which users of the display list walk it, hear hit tests and
// wrap drawing.
//
// Coordinates: x to the right, y downwards, angles in radians. A child's matrix
// maps its own space into its parent's. The behaviour behind these operations is
// FlashDisplayObject<T> and FlashDisplayObjectContainer<T>.
//
// The virtual operations are declared in their fixed slot order, which the Lua
// binding relies on: do not reorder them, and add new operations only in new
// interfaces.
// Lua meets these objects through one converter only (end of this file).
// Main thread only. Depends on IFlashUnknown, FlashMatrix and Color.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "Flash/core/FlashMatrix.h"
#include "Flash/core/IFlashUnknown.h"
#include "Utils/Color.h"

class FlashRender;
class FlashUpdateQueue;
class IHitTestDelegate;
class IFlashCustomDrawOperation;
class IFlashVisitor;

class IFlashDisplayObject : public IFlashUnknown {
public:
    static constexpr int32_t kInterfaceId = 1;

    virtual void draw(FlashRender& render) = 0;
    // (x, y) in the object's own space; hit dispatchers report themselves to the
    // delegate (which may be null).
    virtual bool hitTest(float x, float y, IHitTestDelegate* delegate) = 0;
    // The bounding box in the space of target (null: the object's own space); false
    // when the object has nothing to bound.
    virtual bool getBounds(float& x1, float& y1, float& x2, float& y2,
                           IFlashDisplayObject* target) = 0;
    // Multiplies in another object's matrix and colour and ands its visibility.
    virtual void applyTransform(IFlashDisplayObject* other) = 0;
    // Appends the objects of this subtree that take per-frame updates.
    virtual void collectUpdates(FlashUpdateQueue& queue, float dt) = 0;
    virtual void setHitTestTransparent(bool transparent) = 0;
    virtual bool getHitTestTransparent() const = 0;
    virtual void setHitTestDispatcher(bool dispatcher) = 0;
    virtual bool getHitTestDispatcher() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool getVisible() const = 0;
    virtual void setName(const std::string& name) = 0;
    virtual const std::string& getName() const = 0;
    virtual void setAlpha(float alpha) = 0;
    virtual float getAlpha() const = 0;
    virtual void setColor(const Color& color) = 0;
    virtual const Color& getColor() const = 0;
    virtual void setPosition(float x, float y) = 0;
    virtual void getPosition(float& x, float& y) const = 0;
    virtual void setRotation(float rotation) = 0;
    virtual float getRotation() const = 0;
    virtual void setShear(float shear) = 0;
    virtual float getShear() const = 0;
    virtual void setScale(float sx, float sy) = 0;
    virtual void getScale(float& sx, float& sy) const = 0;
    virtual void setMatrix(const FlashMatrix& matrix) = 0;
    virtual FlashMatrix getMatrix() const = 0;
    virtual void localToParent(float& x, float& y) const = 0;
    virtual void parentToLocal(float& x, float& y) const = 0;
    virtual void localToGlobal(float& x, float& y) const = 0;
    virtual void globalToLocal(float& x, float& y) const = 0;
    virtual void localToTarget(float& x, float& y, IFlashDisplayObject* target) = 0;
    virtual void update(float dt) = 0;
    virtual bool needsUpdate() const = 0;
    virtual void setParent(IFlashSprite* parent) = 0;
    virtual IFlashSprite* getParent() const = 0;
    // The deepest object that is this one or an ancestor of it and also the other
    // or an ancestor of that; null when they are in different trees.
    virtual IFlashDisplayObject* getCommonAncestor(IFlashDisplayObject* other) = 0;
    virtual IFlashDisplayObject* getRoot() = 0;
    virtual void setUpdateRate(float rate) = 0;
    virtual float getUpdateRate() const = 0;
    virtual void setCustomDrawOperation(IFlashCustomDrawOperation* operation) = 0;

protected:
    ~IFlashDisplayObject() = default;
};

class IFlashSprite : public IFlashDisplayObject {
public:
    static constexpr int32_t kInterfaceId = 2;

    // Adds to the count of descendants that take updates, here and up the parents.
    virtual void addUpdatableCount(int delta) = 0;
    virtual IFlashDisplayObject* getChildByName(const std::string& name) const = 0;
    // Both answer the object given.
    virtual IFlashDisplayObject* addChild(IFlashDisplayObject* child) = 0;
    // The object, or null when it is no child.
    virtual IFlashDisplayObject* removeChild(IFlashDisplayObject* child) = 0;
    virtual IFlashDisplayObject* addChildAt(IFlashDisplayObject* child, int index) = 0;
    virtual IFlashDisplayObject* removeChildAt(int index) = 0;
    virtual IFlashDisplayObject* getChildAt(int index) const = 0;
    virtual int getChildrenCount() const = 0;
    // The first index holding the object, or -1.
    virtual int getChildIndex(IFlashDisplayObject* child) const = 0;
    virtual void swapChildren(int index1, int index2) = 0;
    // before: each child is visited before its subtree (else after it).
    virtual void visitDepthFirst(IFlashVisitor& visitor, bool before) = 0;
    // before: all children of a sprite are visited before any of their subtrees
    // (else after them).
    virtual void visitByLevel(IFlashVisitor& visitor, bool before) = 0;

protected:
    ~IFlashSprite() = default;
};

// Called for each object of a walk; the walks ignore the answer.
class IFlashVisitor {
public:
    virtual bool visit(IFlashDisplayObject* object) = 0;
    virtual ~IFlashVisitor() {}
};

// Told of every hit dispatcher a hit test passes, the innermost first; (x, y) is
// the point in the space of the object hit.
class IHitTestDelegate {
public:
    virtual void onHit(IFlashDisplayObject* object, float x, float y) = 0;
    virtual ~IHitTestDelegate() {}
};

// Wraps the drawing of one display object. The object that uses it keeps it alive
// by marking it, not by counting it.
class IFlashCustomDrawOperation : public IGCRef {
public:
    // false skips the drawing of the object (and afterDraw).
    virtual bool beforeDraw(IFlashDisplayObject* object, FlashRender& render) = 0;
    virtual void afterDraw(IFlashDisplayObject* object, FlashRender& render) = 0;

protected:
    ~IFlashCustomDrawOperation() = default;
};

// A display-object pointer reaches Lua only as the value of
// Flash/bindings/DisplayObjectLuaValue.h, which fails with a Lua error once its
// object is gone instead of reaching freed memory. Declared here, defined there:
// a file that hands such a pointer to luabind without that header does not
// compile, so no plain unchecked value can be made by mistake.
namespace luabind {
template <class T, class Enable>
struct default_converter;
template <class T>
struct default_converter<
    T*, typename std::enable_if<std::is_base_of<IFlashDisplayObject, T>::value>::type>;
template <class T>
struct default_converter<
    T* const, typename std::enable_if<std::is_base_of<IFlashDisplayObject, T>::value>::type>;
}  // namespace luabind

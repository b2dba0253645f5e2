// FlashDisplayObjectContainer<T>: a display object with an ordered list of children,
// for T IFlashSprite or an interface derived from it. The list is the drawing
// order: the last child is on top and is hit-tested first.
//
// Children are not counted: a container and its children keep each other alive
// through markChildren (parent, custom draw operation, every child), and the
// collector frees a detached tree as a whole. The updatable count is the number of
// objects below the container that take per-frame updates, by parent links (a
// movie clip's timeline children off its display list too): each attached child
// that needs updates counts 1 and brings its own count along, and an active movie
// clip also counts itself in its own count. Update collection descends only into
// containers whose count is above 0. Every unit of a count is one live object, so
// a count stays within the number of objects that exist and an int holds it (2^31
// of them would take hundreds of gigabytes).
//
// addChildAt and removeChildAt tell the child with an "added" or "removed" event
// (no upward phase); addChild and the move of a child within the list send none. A
// container refuses to take null, itself or one of its ancestors as a child (the
// cycle would make every walk up the parents loop for ever), a child that would
// make the list deeper than FlashDisplayTree::kMaxListDepth levels (the walks down
// the list recurse once per level), and indices outside the list: those are
// failed checks that change nothing.
//
// The copy constructor copies the display-object state and instances every child
// of the source from its prototype, in order. The copy's updatable count starts at
// 0 and each attached child adds its own part, so it counts what the copy holds: a
// child without a prototype is not copied, and a count taken over from the source
// would count every copied child a second time, doubling with each copy of a copy.
// Main thread only. Depends on FlashDisplayObject, FlashDisplayTree, FlashRender,
// FlashMarkSweep and the checks.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Flash/core/FlashDisplayObject.h"
#include "Flash/core/FlashDisplayTree.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/FlashUpdateQueue.h"
#include "Flash/core/IFlashUnknown.h"
#include "Flash/events/FlashEventNames.h"
#include "Utils/Checks.h"

template <class T>
class FlashDisplayObjectContainer : public FlashDisplayObject<T> {
    using Base = FlashDisplayObject<T>;

public:
    FlashDisplayObjectContainer() = default;
    FlashDisplayObjectContainer(const FlashDisplayObjectContainer& source) : Base(source) {
        try {
            for (IFlashDisplayObject* child : source._children) {
                IPrototype* prototype = child->asPrototype();
                Assert(prototype != nullptr);
                if (prototype == nullptr) {
                    continue;
                }
                IFlashDisplayObject* copy = prototype->createInstance()->asDisplayObject();
                _children.push_back(copy);
                copy->setParent(this);
            }
        } catch (...) {
            // The children made so far are registered: leave them detached, for the
            // collector, rather than pointing at a parent that never was.
            for (IFlashDisplayObject* copy : _children) {
                copy->setParent(nullptr);
            }
            throw;
        }
    }

    // Stops when the custom draw operation vetoes; otherwise draws the children in
    // list order, each under its matrix and colour.
    void draw(FlashRender& render) override {
        IFlashCustomDrawOperation* operation = this->getCustomDrawOperation();
        if (operation != nullptr && !operation->beforeDraw(this, render)) {
            return;
        }
        for (size_t i = 0; i < _children.size(); ++i) {
            FlashDisplayTree::DrawChild(render, _children[i]);
        }
        if (operation != nullptr) {
            operation->afterDraw(this, render);
        }
    }

    // (x, y) in the container's space. The children are tried from the top down; a
    // dispatcher container that contains the hit reports itself to the delegate
    // after the child did.
    bool hitTest(float x, float y, IHitTestDelegate* delegate) override {
        if (this->getHitTestTransparent()) {
            return false;
        }
        for (size_t i = _children.size(); i-- > 0;) {
            if (i >= _children.size()) {
                continue;
            }
            IFlashDisplayObject* child = _children[i];
            if (!child->getVisible() || child->getHitTestTransparent()) {
                continue;
            }
            float lx = x;
            float ly = y;
            child->parentToLocal(lx, ly);
            if (child->hitTest(lx, ly, delegate)) {
                if (this->getHitTestDispatcher()) {
                    FlashDisplayTree::ReportHit(delegate, this, x, y);
                }
                return true;
            }
        }
        return false;
    }

    // The union of the children's bounds in the target's space (null: the
    // container's own). Without children: the origin, and false.
    bool getBounds(float& x1, float& y1, float& x2, float& y2,
                   IFlashDisplayObject* target) override {
        if (_children.empty()) {
            x1 = 0.0f;
            y1 = 0.0f;
            if (target != nullptr && target != this) {
                this->localToTarget(x1, y1, target);
            }
            x2 = x1;
            y2 = y1;
            return false;
        }
        IFlashDisplayObject* space = target != nullptr ? target : this;
        bool any = false;
        for (size_t i = 0; i < _children.size(); ++i) {
            if (!any) {
                any = _children[i]->getBounds(x1, y1, x2, y2, space);
                continue;
            }
            float cx1, cy1, cx2, cy2;
            if (_children[i]->getBounds(cx1, cy1, cx2, cy2, space)) {
                x1 = std::min(x1, cx1);
                y1 = std::min(y1, cy1);
                x2 = std::max(x2, cx2);
                y2 = std::max(y2, cy2);
            }
        }
        return any;
    }

    // Queues the container when it takes updates and, when some descendant does,
    // descends into every child whose update rate is not 0 with the step times that
    // rate.
    void collectUpdates(FlashUpdateQueue& queue, float dt) override {
        FlashMarkSweep::StackRoot root(this);
        if (this->needsUpdate()) {
            queue.append(this, dt);
        }
        if (_updatableCount > 0) {
            for (size_t i = 0; i < _children.size(); ++i) {
                IFlashDisplayObject* child = _children[i];
                const float rate = child->getUpdateRate();
                if (rate != 0.0f) {
                    child->collectUpdates(queue, rate * dt);
                }
            }
        }
    }

    // The own updatable count leaves the old parent's and joins the new one's.
    void setParent(IFlashSprite* parent) override {
        FlashDisplayTree::MoveUpdatableCount(this->getParent(), parent, _updatableCount);
        Base::setParent(parent);
    }

    void addUpdatableCount(int delta) override {
        if (delta == 0) {
            return;
        }
        _updatableCount += delta;
        if (IFlashSprite* parent = this->getParent()) {
            parent->addUpdatableCount(delta);
        }
    }
    int getUpdatableCount() const { return _updatableCount; }

    IFlashDisplayObject* getChildByName(const std::string& name) const override {
        for (IFlashDisplayObject* child : _children) {
            if (child->getName() == name) {
                return child;
            }
        }
        return nullptr;
    }

    // A child already in the list moves to the end (no event); any other object
    // leaves its old parent first and is appended.
    IFlashDisplayObject* addChild(IFlashDisplayObject* child) override {
        if (!FlashDisplayTree::AcceptsChild(this, child)) {
            return child;
        }
        const int index = getChildIndex(child);
        if (index >= 0) {
            _children.erase(_children.begin() + index);
            _children.push_back(child);
            return child;
        }
        if (IFlashSprite* old = child->getParent()) {
            old->removeChild(child);
        }
        child->setParent(this);
        _children.push_back(child);
        return child;
    }

    IFlashDisplayObject* removeChild(IFlashDisplayObject* child) override {
        const int index = getChildIndex(child);
        return index >= 0 ? removeChildAt(index) : nullptr;
    }

    // index in 0 … count. A child already in the list at j lands just before the
    // child that held index (at index − 1 when j < index). Then "added" reaches it.
    IFlashDisplayObject* addChildAt(IFlashDisplayObject* child, int index) override {
        if (!FlashDisplayTree::AcceptsChild(this, child)) {
            return child;
        }
        if (index < 0 || index > static_cast<int>(_children.size())) {
            Halt("child index out of range: " + std::to_string(index));
            return child;
        }
        IFlashSprite* old = child->getParent();
        if (old != nullptr && static_cast<IFlashDisplayObject*>(old) != this) {
            old->removeChild(child);
        }
        // (The old parent's "removed" handlers may have changed this list: the
        // position is kept within it.)
        const int current = getChildIndex(child);
        if (current < 0) {
            _children.insert(_children.begin() + std::min<size_t>(index, _children.size()), child);
        } else if (current != index) {
            const size_t target = current < index ? index - 1 : index;
            _children.erase(_children.begin() + current);
            _children.insert(_children.begin() + std::min(target, _children.size()), child);
        }
        child->setParent(this);
        FlashDisplayTree::SendChildEvent(child, FlashEventNames::Added);
        return child;
    }

    // index in 0 … count − 1. The child leaves (parent null, out of the list), then
    // "removed" reaches it.
    IFlashDisplayObject* removeChildAt(int index) override {
        if (index < 0 || index >= static_cast<int>(_children.size())) {
            Halt("child index out of range: " + std::to_string(index));
            return nullptr;
        }
        IFlashDisplayObject* child = _children[index];
        child->setParent(nullptr);
        _children.erase(_children.begin() + index);
        FlashDisplayTree::SendChildEvent(child, FlashEventNames::Removed);
        return child;
    }

    IFlashDisplayObject* getChildAt(int index) const override {
        if (index < 0 || index >= static_cast<int>(_children.size())) {
            return nullptr;
        }
        return _children[index];
    }
    int getChildrenCount() const override { return static_cast<int>(_children.size()); }
    int getChildIndex(IFlashDisplayObject* child) const override {
        const auto found = std::find(_children.begin(), _children.end(), child);
        return found == _children.end() ? -1 : static_cast<int>(found - _children.begin());
    }

    void swapChildren(int index1, int index2) override {
        const int count = static_cast<int>(_children.size());
        const bool valid1 = 0 <= index1 && index1 < count;
        const bool valid2 = 0 <= index2 && index2 < count;
        if (!valid1) {
            ReportError("invalid index for swap",
                        "0 <= _index1 && _index1 < (int)__m_children.size()", __FILE__, __LINE__);
        }
        if (!valid2) {
            ReportError("invalid index for swap",
                        "0 <= _index2 && _index2 < (int)__m_children.size()", __FILE__, __LINE__);
        }
        if (valid1 && valid2) {
            std::swap(_children[index1], _children[index2]);
        }
    }

    void visitDepthFirst(IFlashVisitor& visitor, bool before) override {
        for (size_t i = 0; i < _children.size(); ++i) {
            IFlashDisplayObject* child = _children[i];
            if (before) {
                visitor.visit(child);
            }
            if (IFlashSprite* sprite = child->asSprite()) {
                sprite->visitDepthFirst(visitor, before);
            }
            if (!before) {
                visitor.visit(child);
            }
        }
    }

    void visitByLevel(IFlashVisitor& visitor, bool before) override {
        if (before) {
            for (size_t i = 0; i < _children.size(); ++i) {
                visitor.visit(_children[i]);
            }
        }
        for (size_t i = 0; i < _children.size(); ++i) {
            if (IFlashSprite* sprite = _children[i]->asSprite()) {
                sprite->visitByLevel(visitor, before);
            }
        }
        if (!before) {
            for (size_t i = 0; i < _children.size(); ++i) {
                visitor.visit(_children[i]);
            }
        }
    }

    // The parent, the custom draw operation and every child stay alive while the
    // container does.
    void markChildren() override {
        Base::markChildren();
        for (IFlashDisplayObject* child : _children) {
            FlashMarkSweep::writeBarrier(child);
        }
    }

protected:
    // The child list itself, for subclasses that rearrange it without events (a
    // movie clip's timeline).
    std::vector<IFlashDisplayObject*>& childList() { return _children; }
    const std::vector<IFlashDisplayObject*>& childList() const { return _children; }

private:
    std::vector<IFlashDisplayObject*> _children;
    int32_t _updatableCount = 0;
};

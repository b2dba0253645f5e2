/*
 * Helpers that walk parent links in the display tree. One group keeps every display list within
 * kMaxListDepth levels before a child is added, counting the timeline children that a movie clip
 * holds off its list. Others find roots and common ancestors, and convert points and rectangles
 * between two objects' spaces: up with localToParent, down with parentToLocal. The rest move
 * updatable counts between sprites and report hits and child events.
 */
#include "Flash/core/FlashDisplayTree.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/FlashMovieClip.h"
#include "Flash/core/Render/FlashRender.h"
#include "Flash/events/EventManager.h"
#include "Flash/events/FlashEvent.h"
#include "Utils/Checks.h"

namespace FlashDisplayTree {

namespace {

// The object and each of its ancestors, innermost first.
std::vector<IFlashDisplayObject*> Chain(IFlashDisplayObject* object) {
    std::vector<IFlashDisplayObject*> chain;
    for (IFlashDisplayObject* o = object; o != nullptr; o = o->getParent()) {
        chain.push_back(o);
    }
    return chain;
}

// A sprite waiting to be visited, with the level it sits at; the root of the walk is at level 1.
struct PendingSprite {
    IFlashSprite* sprite;
    int level;
};

// Takes a movie clip's timeline children that are off its display list (and still
// its own) as children of the given level too: later frames put them back.
// Answers whether there was any. sorted is scratch space.
bool PushTimelineChildren(IFlashSprite* sprite, int level, std::vector<PendingSprite>& pending,
                          std::vector<IFlashDisplayObject*>& sorted) {
    // Only a FlashMovieClip keeps timeline children, so any other sprite answers false here.
    IFlashMovieClip* clip = sprite->asMovieClip();
    auto* timeline = clip != nullptr ? dynamic_cast<FlashMovieClip*>(clip) : nullptr;
    if (timeline == nullptr || timeline->getTimelineChildren().empty()) {
        return false;
    }
    // A sorted copy of the display list lets each timeline entry be looked up by binary search,
    // not by a linear scan.
    sorted.clear();
    for (int i = 0; i < sprite->getChildrenCount(); ++i) {
        sorted.push_back(sprite->getChildAt(i));
    }
    std::sort(sorted.begin(), sorted.end());
    bool any = false;
    for (IFlashDisplayObject* entry : timeline->getTimelineChildren()) {
        // Skipped: empty entries, entries now parented elsewhere, and entries already on the
        // display list, which the caller's own loop has counted.
        if (entry == nullptr || entry->getParent() != sprite ||
            std::binary_search(sorted.begin(), sorted.end(), entry)) {
            continue;
        }
        any = true;
        // A non-sprite entry still makes the answer true, so it counts as a level, but it has no
        // children to visit.
        if (IFlashSprite* below = entry->asSprite()) {
            pending.push_back({below, level});
        }
    }
    return any;
}

}  // namespace

int ChainLength(const IFlashDisplayObject* object) {
    int length = 0;
    // Counts the object and each of its ancestors: a null object gives 0 and a root alone gives 1.
    for (const IFlashDisplayObject* o = object; o != nullptr; o = o->getParent()) {
        ++length;
    }
    return length;
}

int SubtreeDepth(IFlashDisplayObject* object) {
    IFlashSprite* sprite = object->asSprite();
    // A childless plain sprite is a leaf. A childless movie clip is still walked, because its
    // timeline may hold children off the list. Example: a sprite whose child sprite holds a text
    // gives 3.
    if (sprite == nullptr ||
        (sprite->getChildrenCount() == 0 && sprite->asMovieClip() == nullptr)) {
        return 1;
    }
    // Kept between calls, which saves their allocations; nothing called here
    // reaches back (main thread only).
    static std::vector<PendingSprite> pending;
    static std::vector<IFlashDisplayObject*> sorted;
    pending.clear();
    pending.push_back({sprite, 1});
    int deepest = 1;
    while (!pending.empty()) {
        const PendingSprite next = pending.back();
        pending.pop_back();
        const int level = next.level + 1;
        // A sprite at level kMaxListDepth + 1 already makes every list too deep, so going below it
        // cannot change the verdict.
        if (level > kMaxListDepth + 1) {
            continue;  // too deep for any list already
        }
        // The display list's children (not the empty entries a movie clip's list
        // holds between frame commands), then a clip's others.
        bool any = false;
        const int count = next.sprite->getChildrenCount();
        for (int i = 0; i < count; ++i) {
            IFlashDisplayObject* child = next.sprite->getChildAt(i);
            if (child == nullptr) {
                continue;
            }
            any = true;
            if (IFlashSprite* below = child->asSprite()) {
                pending.push_back({below, level});
            }
        }
        // A sprite raises the depth to the level of its children only if it has at least one
        // child, on its list or on its timeline.
        if (PushTimelineChildren(next.sprite, level, pending, sorted) || any) {
            deepest = std::max(deepest, level);
        }
    }
    return deepest;
}

bool FitsInList(int levelsAbove, IFlashDisplayObject* object, const char* what) {
    // Example: a container with 3 levels above it and an object whose subtree is 2 deep give 5,
    // which passes only if kMaxListDepth is at least 5.
    const int depth = levelsAbove + SubtreeDepth(object);
    if (depth <= kMaxListDepth) {
        return true;
    }
    Halt(std::string(what) + ": the display list would be " + std::to_string(depth) +
         " levels deep, more than the " + std::to_string(kMaxListDepth) + " it may have");
    return false;
}

bool AcceptsChild(IFlashDisplayObject* container, IFlashDisplayObject* object) {
    if (object == nullptr) {
        Halt("cannot add a null display object as a child");
        return false;
    }
    // Counts the container and its ancestors, the levels that will sit above the new child. The
    // same walk catches adding an object under itself.
    int levels = 0;
    for (IFlashDisplayObject* o = container; o != nullptr; o = o->getParent()) {
        if (o == object) {
            Halt("cannot add a display object to itself or to one of its descendants");
            return false;
        }
        ++levels;
    }
    // Moving a child within its current parent leaves the depth unchanged, so no depth check is
    // needed.
    if (static_cast<IFlashDisplayObject*>(object->getParent()) == container) {
        return true;
    }
    return FitsInList(levels, object, "cannot add a display object as a child");
}

// The object must not be null; the result is the object itself when it has no parent.
IFlashDisplayObject* GetRoot(IFlashDisplayObject* object) {
    IFlashDisplayObject* root = object;
    while (IFlashDisplayObject* parent = root->getParent()) {
        root = parent;
    }
    return root;
}

IFlashDisplayObject* GetCommonAncestor(IFlashDisplayObject* a, IFlashDisplayObject* b) {
    if (a == nullptr || b == nullptr) {
        return nullptr;
    }
    // Either object null, or the two in separate trees, gives null.
    const std::vector<IFlashDisplayObject*> chainA = Chain(a);
    const std::vector<IFlashDisplayObject*> chainB = Chain(b);
    // Walk down from the roots while the chains agree.
    IFlashDisplayObject* common = nullptr;
    auto ia = chainA.rbegin();
    auto ib = chainB.rbegin();
    // Example: chains [a, p, r] and [b, p, r] agree on r and then p, differ at a and b, so the
    // result is p.
    for (; ia != chainA.rend() && ib != chainB.rend() && *ia == *ib; ++ia, ++ib) {
        common = *ia;
    }
    return common;
}

void LocalToGlobal(const IFlashDisplayObject* object, float& x, float& y) {
    // Innermost first: the object's own transform applies first, then each parent's in turn.
    for (const IFlashDisplayObject* o = object; o != nullptr; o = o->getParent()) {
        o->localToParent(x, y);
    }
}

void GlobalToLocal(const IFlashDisplayObject* object, float& x, float& y) {
    std::vector<const IFlashDisplayObject*> chain;
    for (const IFlashDisplayObject* o = object; o != nullptr; o = o->getParent()) {
        chain.push_back(o);
    }
    // Outermost first: parentToLocal applies from the root down to the object, the reverse order
    // of LocalToGlobal.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->parentToLocal(x, y);
    }
}

void LocalToTarget(IFlashDisplayObject* object, float& x, float& y, IFlashDisplayObject* target) {
    // Cheap cases come first: no target means global space, then the object itself, then its
    // parent, then a sibling. Objects in separate trees go through global space.
    if (target == nullptr) {
        object->localToGlobal(x, y);
        return;
    }
    if (target == object) {
        return;
    }
    IFlashDisplayObject* parent = object->getParent();
    if (target == parent) {
        object->localToParent(x, y);
        return;
    }
    if (static_cast<IFlashDisplayObject*>(target->getParent()) == parent) {
        object->localToParent(x, y);
        target->parentToLocal(x, y);
        return;
    }
    IFlashDisplayObject* common = GetCommonAncestor(object, target);
    if (common == nullptr) {
        object->localToGlobal(x, y);
        target->globalToLocal(x, y);
        return;
    }
    // Up to the common ancestor's space, then down through the target's ancestors
    // below it to the target.
    for (IFlashDisplayObject* o = object; o != common; o = o->getParent()) {
        o->localToParent(x, y);
    }
    std::vector<IFlashDisplayObject*> down;
    for (IFlashDisplayObject* o = target; o != common; o = o->getParent()) {
        down.push_back(o);
    }
    for (auto it = down.rbegin(); it != down.rend(); ++it) {
        (*it)->parentToLocal(x, y);
    }
}

void RectToTarget(IFlashDisplayObject* object, IFlashDisplayObject* target, float& x1, float& y1,
                  float& x2, float& y2) {
    // All four corners are converted, because a rotation or shear can carry any corner to an
    // extreme. The result is the axis-aligned box around them.
    float xs[4] = {x1, x2, x1, x2};
    float ys[4] = {y1, y1, y2, y2};
    for (int i = 0; i < 4; ++i) {
        object->localToTarget(xs[i], ys[i], target);
    }
    x1 = *std::min_element(xs, xs + 4);
    x2 = *std::max_element(xs, xs + 4);
    y1 = *std::min_element(ys, ys + 4);
    y2 = *std::max_element(ys, ys + 4);
}

void MoveUpdatableCount(IFlashSprite* from, IFlashSprite* to, int count) {
    // Nothing moves when both sprites are the same, and a null side is skipped, so a count can be
    // given to or taken from nothing.
    if (from == to) {
        return;
    }
    if (from != nullptr) {
        from->addUpdatableCount(-count);
    }
    if (to != nullptr) {
        to->addUpdatableCount(count);
    }
}

void ReportHit(IHitTestDelegate* delegate, IFlashDisplayObject* container, float x, float y) {
    if (delegate == nullptr) {
        return;
    }
    // The root keeps the container from being swept by any collection that runs inside the
    // delegate's callback.
    FlashMarkSweep::StackRoot root(container);
    delegate->onHit(container, x, y);
}

void SendChildEvent(IFlashDisplayObject* child, const char* type) {
    FlashEvent event(type, false);
    EventManager::getInstance().dispatchToTarget(child, event);
}

}  // namespace FlashDisplayTree

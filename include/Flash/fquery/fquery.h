// fquery: ordered selections of display objects on which scripts and the UI
// behaviours chain operations, the current object that code running inside a
// selection loop works on, and the dotted paths of child names that both resolve.
//
// A selection keeps its elements in insertion order (repeats allowed, never a
// null) and holds one collector-aware reference per stored element (AddRefIfAlive
// when stored, ReleaseIfAlive when it leaves), so it never revives an object the
// collector declared dead. Up to four elements live in the selection object
// itself; a full array grows to 2 × capacity + 1 and never shrinks.
//
// The current object is one process-wide pointer; whoever sets it holds a
// collector-aware reference to it meanwhile and puts the previous value back when
// done (CurrentObjectScope), so that code running inside (a script that lets the
// collector run) never finds it freed.
//
// The operations carry the names scripts know them by ("fQueryObject" in Lua).
// Those that build a selection return a new one and leave this one unchanged;
// those that change it, and the per-element setters, return it for chaining; the
// queries read the first element (or the one at an index) and report "index out
// of bounds" on an empty selection, answering zeros. Callbacks are plain native
// callables, so native code (the UI behaviours) uses selections without Lua.
//
// Main thread only. Depends on the display-object interfaces, IGCRef, the
// collector's stack roots, the library registry (paths of "append" and "replace")
// and the text layout (text bounds).
#pragma once

#include <functional>
#include <string>
#include <vector>

class IFlashDisplayObject;

namespace fquery {

// The object being worked on; null when no selection loop, factory or handler runs.
extern IFlashDisplayObject* currentObject;

// Sets the current object for its own lifetime, holding it as a selection holds
// its elements, and restores the previous one, also when an exception passes.
class CurrentObjectScope {
public:
    explicit CurrentObjectScope(IFlashDisplayObject* object);
    ~CurrentObjectScope();
    CurrentObjectScope(const CurrentObjectScope&) = delete;
    CurrentObjectScope& operator=(const CurrentObjectScope&) = delete;

private:
    IFlashDisplayObject* _previous;
    IFlashDisplayObject* _object;
};

// The object that a dotted path of child names reaches from object: the path is
// split at every "." (an empty path is one empty name; leading, trailing and
// doubled dots give empty names), and each name steps from the object reached so
// far, which must be a sprite, to its first child of exactly that name. Null when
// object is null, when a step starts from an object that is not a sprite, or when
// the child is missing.
IFlashDisplayObject* resolvePath(IFlashDisplayObject* object, const std::string& path);

class FQuerySelector {
public:
    static constexpr int kInlineCapacity = 4;

    // Asked of an element (or an ancestor, for closest): true keeps or picks it.
    using Predicate = std::function<bool(IFlashDisplayObject*)>;
    // Called with each element in turn.
    using Action = std::function<void(IFlashDisplayObject*)>;

    FQuerySelector() = default;
    // A selection of the object alone; empty for null.
    explicit FQuerySelector(IFlashDisplayObject* object);
    // Copies take their own references; a copy of a grown selection first grows to
    // the source's capacity.
    FQuerySelector(const FQuerySelector& other);
    FQuerySelector& operator=(const FQuerySelector& other);
    virtual ~FQuerySelector();

    int size() const { return _count; }
    int capacity() const { return _capacity; }
    // The element at a 0-based index, or null outside 0 .. size() - 1 (no report;
    // native code that walks a selection reads through this).
    IFlashDisplayObject* at(int index) const {
        return index >= 0 && index < _count ? _elements[index] : nullptr;
    }

    // The element at a 0-based index; outside 0 .. size() - 1 it reports "index out
    // of bounds" and answers null.
    IFlashDisplayObject* get(int index) const;

    // Appends the object with its own reference; null is ignored.
    FQuerySelector& add(IFlashDisplayObject* object);
    // Releases every element; the capacity stays.
    void clear();

    // --- Building a new selection -------------------------------------------
    // For each element in order, the object the path reaches from it, if any.
    FQuerySelector children(const std::string& path) const;
    // For each element in order, the object of each path in the given order
    // (grouped by element).
    FQuerySelector children(const std::vector<std::string>& paths) const;
    // For each path in turn, the whole result of children(path) (grouped by path).
    FQuerySelector childrenByPath(const std::vector<std::string>& paths) const;
    // For each element that is a sprite, its children in index order.
    FQuerySelector children() const;
    // The parent of each element that has one.
    FQuerySelector parent() const;
    // For each element, the nearest of itself and its ancestors that the predicate
    // picks; nothing for an element when none does.
    FQuerySelector closest(const Predicate& predicate) const;
    // Adds the object as the last child of the first element, and a new instance of
    // its prototype to every later element (an element that is no sprite is
    // wrapped first, and the object goes into the new sprite). Without a prototype
    // only the first element gets it (reported when there are more). Answers the
    // added objects. The object is a stack root for the operation.
    FQuerySelector append(IFlashDisplayObject* object);
    // The same with a new object from the library registry ("library.symbol");
    // reports and answers an empty selection when the registry makes nothing.
    FQuerySelector append(const std::string& path);

    // --- Changing this selection ----------------------------------------------
    // Appends the object the path reaches from the current object, if any.
    FQuerySelector& add(const std::string& path);
    // Keeps the elements the predicate picks, in order. When the predicate throws,
    // the element it was asked about and the later ones stay.
    FQuerySelector& filter(const Predicate& predicate);
    // Keeps the first occurrence of each object, in order.
    FQuerySelector& unique();
    // Puts the object in the place of the first element with a parent, and new
    // instances of its prototype in the places of the later ones, each taking the
    // transform and name of the element it replaces; the selection then holds the
    // replacements (elements without a parent are dropped). Without a prototype
    // only the first place is taken (reported when there are more elements) and
    // the later elements stay as they are. A replacement that the parent refuses
    // (reported: an ancestor of the parent, a list made too deep) leaves the
    // element in its place and out of the selection. The object is a stack root
    // for the operation.
    FQuerySelector& replace(IFlashDisplayObject* object);
    // The same with a new object from the library registry; reports and leaves
    // everything unchanged when the registry makes nothing.
    FQuerySelector& replace(const std::string& path);

    // --- On every element ---------------------------------------------------------
    // Calls the action with each element while it is the current object (the count
    // is read again before every step, so the action may add or clear); the
    // previous current object is restored, also when the action throws.
    FQuerySelector& each(const Action& action);
    FQuerySelector& alpha(float alpha);
    FQuerySelector& position(float x, float y);
    FQuerySelector& shift(float dx, float dy);
    FQuerySelector& scale(float sx, float sy);
    FQuerySelector& zoom(float factor);
    FQuerySelector& rotation(float radians);
    FQuerySelector& skew(float shear);
    FQuerySelector& name(const std::string& name);
    FQuerySelector& rate(float rate);
    FQuerySelector& show(bool visible = true);
    FQuerySelector& hide(bool hidden = true);
    // On text fields; other elements are skipped.
    FQuerySelector& text(const std::string& text);
    // The number in the general format with 16 significant digits.
    FQuerySelector& text(double number);
    // On movie clips; other elements are skipped.
    FQuerySelector& frame(const std::string& label);
    FQuerySelector& frame(int frame);
    FQuerySelector& play(bool playing = true);
    FQuerySelector& stop();
    // Scales each element uniformly into the box (in its parent's space) and
    // centres it there. An axis on which the element's bounds have no size does
    // not limit the factor; an element without a finite factor stays unchanged.
    FQuerySelector& fit(float x1, float y1, float x2, float y2);
    // Removes each element from its parent; it stays selected.
    FQuerySelector& detach();
    // Removes the children of each sprite, the last first.
    FQuerySelector& empty();
    // Puts each element into a new sprite (registered with the collector) that
    // takes its place in the parent and its transform; the element's matrix and
    // colour are reset. Answers the new sprites; an element whose parent is no
    // sprite, or whose subtree one more level would make too deep for the list
    // (FlashDisplayTree::kMaxListDepth), is reported, left as it is, and ends the
    // operation.
    FQuerySelector wrap();

    // --- Queries on one element ---------------------------------------------------
    // Pairs and boxes come back as values, so that a query never reads as the setter
    // of the same name.
    struct Point {
        float x = 0.0f;
        float y = 0.0f;
    };
    struct Box {
        float x1 = 0.0f;
        float y1 = 0.0f;
        float x2 = 0.0f;
        float y2 = 0.0f;
    };
    struct Size {
        float width = 0.0f;
        float height = 0.0f;
    };
    float alpha() const;
    Point position(int index = 0) const;
    // The scale factors as (x, y).
    Point scale(int index = 0) const;
    float rotation() const;
    float skew() const;
    std::string name(int index = 0) const;
    float rate() const;
    // The first element's text; "" (reported) when it is not a text field.
    std::string text() const;
    // The first element's current frame; 0 when it is not a movie clip.
    int frame() const;
    // The least common multiple of the frame counts of every movie clip selected:
    // 1 without clips, 0 when a clip has none, the largest int when it does not fit.
    int frames() const;
    // The first element's bounds in the target's space (null: its own).
    Box bounds(IFlashDisplayObject* target = nullptr) const;
    // For a text field the box its text covers, else its own bounds.
    Box textBounds() const;
    Size textSize() const;

protected:
    // Replaces the element at index (0 .. size() - 1) by object (not null): takes
    // the new reference before releasing the old one.
    void setAt(int index, IFlashDisplayObject* object);
    // Drops the elements from index count on, releasing each.
    void truncate(int count);

private:
    void reserve(int capacity);
    template <class F>
    FQuerySelector& forEachElement(F&& f);
    // Takes the elements at indices from .. to - 1 out of the selection, the later
    // ones moving down in order, and then releases them (indices are clamped to the
    // count). Filter, unique and replace keep what leaves between their write and
    // read indices, so that code running from inside (a predicate, the tree's
    // "added" and "removed" handlers) only ever sees counted elements, and end
    // with this, also when a callback or a copy throws half-way.
    void dropRange(int from, int to);

    int _count = 0;
    int _capacity = kInlineCapacity;
    IFlashDisplayObject** _elements = _inline;
    IFlashDisplayObject* _inline[kInlineCapacity] = {};
};

}  // namespace fquery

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
// The current object is one process-wide pointer holding no reference; whoever
// sets it puts the previous value back when done (CurrentObjectScope).
// Main thread only. Depends on the display-object interfaces and IGCRef.
#pragma once

#include <string>

class IFlashDisplayObject;

namespace fquery {

// The object being worked on; null when no selection loop, factory or handler runs.
extern IFlashDisplayObject* currentObject;

// Sets the current object for its own lifetime and restores the previous one, also
// when an exception passes.
class CurrentObjectScope {
public:
    explicit CurrentObjectScope(IFlashDisplayObject* object) : _previous(currentObject) {
        currentObject = object;
    }
    ~CurrentObjectScope() { currentObject = _previous; }
    CurrentObjectScope(const CurrentObjectScope&) = delete;
    CurrentObjectScope& operator=(const CurrentObjectScope&) = delete;

private:
    IFlashDisplayObject* _previous;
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
    void add(IFlashDisplayObject* object);
    // Releases every element; the capacity stays.
    void clear();

protected:
    // Replaces the element at index (0 .. size() - 1) by object (not null): takes
    // the new reference before releasing the old one.
    void setAt(int index, IFlashDisplayObject* object);
    // Drops the elements from index count on, releasing each.
    void truncate(int count);

private:
    void reserve(int capacity);

    int _count = 0;
    int _capacity = kInlineCapacity;
    IFlashDisplayObject** _elements = _inline;
    IFlashDisplayObject* _inline[kInlineCapacity] = {};
};

}  // namespace fquery

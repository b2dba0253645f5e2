/*
 * Keeps an ordered list of display objects and holds a counted reference (AddRefIfAlive) on each
 * one while it is stored, releasing it (ReleaseIfAlive) when the object leaves. The list starts in
 * the inline buffer and moves to a heap array through reserve once it grows past its capacity. A
 * copy takes its own reference on each element, so both copies can be destroyed in any order. The
 * global currentObject is set for the length of a CurrentObjectScope, and the previous value comes
 * back when the scope ends. A null object is never stored.
 */
#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/fquery/fquery.h"
#include "Utils/Checks.h"

namespace fquery {

// Null outside any CurrentObjectScope. While set, path-based add and each call start from this
// object.
IFlashDisplayObject* currentObject = nullptr;

// The object is counted while it is current. Scopes must end in reverse order of creation, because
// each destructor restores the value it saved.
CurrentObjectScope::CurrentObjectScope(IFlashDisplayObject* object)
    : _previous(currentObject), _object(object) {
    AddRefIfAlive(_object);
    currentObject = _object;
}

CurrentObjectScope::~CurrentObjectScope() {
    currentObject = _previous;
    ReleaseIfAlive(_object);
}

// A null object gives an empty selection, since add ignores null.
FQuerySelector::FQuerySelector(IFlashDisplayObject* object) {
    add(object);
}

// Reserving the other selection's capacity up front avoids regrowing while the elements are added.
// Each add takes this copy's own reference.
FQuerySelector::FQuerySelector(const FQuerySelector& other) {
    if (other._capacity > _capacity) {
        reserve(other._capacity);
    }
    for (int i = 0; i < other._count; ++i) {
        add(other._elements[i]);
    }
}

// The copy holds a reference to every element of other while clear releases this selection's
// references. The elements added afterwards therefore stay counted even when releases run code.
FQuerySelector& FQuerySelector::operator=(const FQuerySelector& other) {
    if (this != &other) {
        FQuerySelector copy(other);
        clear();
        if (copy._capacity > _capacity) {
            reserve(copy._capacity);
        }
        for (int i = 0; i < copy._count; ++i) {
            add(copy._elements[i]);
        }
    }
    return *this;
}

// Releases every element before freeing the heap array. The inline buffer is never deleted.
FQuerySelector::~FQuerySelector() {
    clear();
    if (_elements != _inline) {
        delete[] _elements;
    }
}

// An index outside 0 to count-1 is reported and yields null. For example, get(0) on an empty
// selection reports an error and returns null.
IFlashDisplayObject* FQuerySelector::get(int index) const {
    if (index < 0 || index >= _count) {
        ReportError("index out of bounds", "0 <= _index && _index < numTargets", __FILE__,
                    __LINE__);
        return nullptr;
    }
    return _elements[index];
}

// Null is ignored. Capacity grows to 2*capacity+1: 0 becomes 1, 1 becomes 3, and 4 becomes 9.
FQuerySelector& FQuerySelector::add(IFlashDisplayObject* object) {
    if (object == nullptr) {
        return *this;
    }
    if (_count == _capacity) {
        reserve(2 * _capacity + 1);
    }
    AddRefIfAlive(object);
    _elements[_count++] = object;
    return *this;
}

void FQuerySelector::clear() {
    truncate(0);
}

void FQuerySelector::setAt(int index, IFlashDisplayObject* object) {
    // The new object is counted before the old one is released, so writing an object over itself
    // never lets its count reach zero in between. The index is not checked and must be below
    // _count.
    AddRefIfAlive(object);
    IFlashDisplayObject* old = _elements[index];
    _elements[index] = object;
    ReleaseIfAlive(old);
}

void FQuerySelector::truncate(int count) {
    // Elements leave from the end one by one, so a release that runs code which
    // reads this selection never finds a released element counted.
    while (_count > count) {
        IFlashDisplayObject* object = _elements[--_count];
        // The slot is cleared before the release, so nothing seen during the release points at the
        // released object.
        _elements[_count] = nullptr;
        ReleaseIfAlive(object);
    }
}

// The new array starts as nulls; existing pointers are moved without any change to their
// references. Callers pass a capacity of at least _count.
void FQuerySelector::reserve(int capacity) {
    IFlashDisplayObject** elements = new IFlashDisplayObject*[capacity]();
    for (int i = 0; i < _count; ++i) {
        elements[i] = _elements[i];
    }
    if (_elements != _inline) {
        delete[] _elements;
    }
    _elements = elements;
    _capacity = capacity;
}

}  // namespace fquery

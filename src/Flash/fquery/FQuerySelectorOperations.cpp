// The operations of a selection: building new selections, changing this one,
// setting every element and reading the first, and editing the display tree
// around the elements.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include <boost/intrusive_ptr.hpp>

#include "Flash/bindings/FlashResourceManager.h"
#include "Flash/bindings/FlashText.h"
#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashDisplayTree.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/FlashSprite.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/core/IFlashMovieClip.h"
#include "Flash/core/IFlashText.h"
#include "Flash/fquery/fquery.h"
#include "Utils/Checks.h"

namespace fquery {

namespace {

// The parent as a display object (null without one).
IFlashDisplayObject* SelectionParentOf(IFlashDisplayObject* object) {
    // Sprites are display objects, so the parent is returned through an upcast.
    IFlashSprite* parent = object->getParent();
    return parent != nullptr ? static_cast<IFlashDisplayObject*>(parent) : nullptr;
}

// A second object for every element after the first: a new instance of the
// prototype, registered and counted by the collector alone.
IFlashDisplayObject* SelectionNewInstance(IPrototype* prototype) {
    // An instance that is not a display object gives null, and callers then skip the element or
    // stop.
    IFlashUnknown* instance = prototype->createInstance();
    return instance != nullptr ? instance->asDisplayObject() : nullptr;
}

// Puts object into a new sprite at object's index in its parent; the sprite takes
// object's transform and object's own matrix and colour are reset. Null (reported)
// when object's parent is no sprite, or when the level in between would make the
// list too deep; nothing changes then. The sprite is registered with the collector
// and counted by it and by the caller's selection only.
IFlashSprite* WrapSelectionElement(IFlashDisplayObject* object, FQuerySelector& wrappers) {
    IFlashSprite* parent = object->getParent();
    if (parent == nullptr) {
        Halt("parent is not a sprite - can't wrap");
        return nullptr;
    }
    // The new sprite adds one level between parent and object, so the check uses the parent's
    // chain length plus one.
    if (!FlashDisplayTree::FitsInList(FlashDisplayTree::ChainLength(parent) + 1, object,
                                      "cannot wrap a display object")) {
        return nullptr;
    }
    // Both are used across the events of the moves, whose handlers may run scripts.
    FlashMarkSweep::StackRoot keepObject(object);
    FlashMarkSweep::StackRoot keepParent(parent);
    // Created with a reference of our own, given back once the result holds it, or
    // when a handler of the moves raises.
    CPrototype<FlashSprite>* created = CreateStandAloneObject<CPrototype<FlashSprite>>();
    // The intrusive_ptr takes over the creation reference without adding another one. It drops
    // that reference when it goes out of scope, including during unwinding.
    const boost::intrusive_ptr<IGCRef> held(GCRefOf(created), false);
    IFlashSprite* sprite = created;
    // The object is removed from its index, and the sprite is inserted at that same index, so the
    // order of the siblings is kept.
    const int index = parent->getChildIndex(object);
    parent->removeChildAt(index);
    parent->addChildAt(sprite, index);
    // The transform is copied to the sprite before the object's own is reset. This way the object
    // appears where it was before the wrap.
    sprite->applyTransform(object);
    object->setMatrix(FlashMatrix());
    object->setColor(Color(255, 255, 255, 255));
    sprite->addChild(object);
    // The wrappers selection takes its counted reference here, before held gives up the creation
    // reference.
    wrappers.add(sprite);
    return sprite;
}

// The conditions that the reports of append and replace name: one object without
// a prototype on several elements, and a path that made nothing.
constexpr const char* kSelectionOneObjectCondition = "l_targetProto != NULL || numTargets <= 1";
constexpr const char* kSelectionNewObjectCondition = "l_newDisplayObject!=NULL";

// __FILE__ and __LINE__ belong to this function, so every report from append, replace and
// SelectionCreateObject names the same place.
void ReportSelectionCheck(const char* caption, const char* condition) {
    ReportError(caption, condition, __FILE__, __LINE__);
}

// The object the registry makes from "library.symbol", or null (reported under
// the caption given).
IFlashDisplayObject* SelectionCreateObject(const std::string& path, const char* caption) {
    IFlashDisplayObject* object = Flash::FlashResourceManager::Instance().createObject(path);
    if (object == nullptr) {
        ReportSelectionCheck(caption, kSelectionNewObjectCondition);
    }
    return object;
}

// Euclid's algorithm. For a=24 and b=36 the steps are (36,24), (24,12) and (12,0), which returns
// 12.
int64_t SelectionGreatestCommonDivisor(int64_t a, int64_t b) {
    while (b != 0) {
        const int64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

}  // namespace

// Removes [from, to) and keeps the order of the rest. For five elements with from=2 and to=4, [a b
// c d e] rotates to [a b e c d], and truncate then releases d and c. Out-of-range bounds are
// clamped to _count.
void FQuerySelector::dropRange(int from, int to) {
    to = std::min(to, _count);
    from = std::min(from, to);
    std::rotate(_elements + from, _elements + to, _elements + _count);
    truncate(_count - (to - from));
}

template <class F>
FQuerySelector& FQuerySelector::forEachElement(F&& f) {
    for (int i = 0; i < _count; ++i) {
        f(_elements[i]);
    }
    return *this;
}

// --- Building ---------------------------------------------------------------------

FQuerySelector FQuerySelector::children(const std::string& path) const {
    // Each element's path result is added in element order; paths that resolve to null add
    // nothing.
    FQuerySelector result;
    for (int i = 0; i < _count; ++i) {
        result.add(resolvePath(_elements[i], path));
    }
    return result;
}

// The order is element first, then path. For [e1, e2] and ["a", "b"] the result is e1/a, e1/b,
// e2/a, e2/b.
FQuerySelector FQuerySelector::children(const std::vector<std::string>& paths) const {
    FQuerySelector result;
    for (int i = 0; i < _count; ++i) {
        for (const std::string& path : paths) {
            result.add(resolvePath(_elements[i], path));
        }
    }
    return result;
}

// The order is path first, then element. The same input gives e1/a, e2/a, e1/b, e2/b.
FQuerySelector FQuerySelector::childrenByPath(const std::vector<std::string>& paths) const {
    FQuerySelector result;
    for (const std::string& path : paths) {
        for (int i = 0; i < _count; ++i) {
            result.add(resolvePath(_elements[i], path));
        }
    }
    return result;
}

// Children are added in index order. Elements that are not sprites contribute nothing.
FQuerySelector FQuerySelector::children() const {
    FQuerySelector result;
    for (int i = 0; i < _count; ++i) {
        if (IFlashSprite* sprite = _elements[i]->asSprite()) {
            const int count = sprite->getChildrenCount();
            for (int c = 0; c < count; ++c) {
                result.add(sprite->getChildAt(c));
            }
        }
    }
    return result;
}

// An element without a parent adds nothing. Siblings give the same parent more than once.
FQuerySelector FQuerySelector::parent() const {
    FQuerySelector result;
    for (int i = 0; i < _count; ++i) {
        result.add(SelectionParentOf(_elements[i]));
    }
    return result;
}

// The walk starts at the element itself and moves up through the parents. Each element adds only
// its first match, or nothing if no match is found, so the result can be shorter than the
// selection and can repeat objects.
FQuerySelector FQuerySelector::closest(const Predicate& predicate) const {
    FQuerySelector result;
    for (int i = 0; i < _count; ++i) {
        for (IFlashDisplayObject* object = _elements[i]; object != nullptr;
             object = SelectionParentOf(object)) {
            // The predicate may run a script.
            FlashMarkSweep::StackRoot root(object);
            if (predicate(object)) {
                result.add(object);
                break;
            }
        }
    }
    return result;
}

// The first element gets the object itself. Each later element gets a new instance of the object's
// prototype, so an object without a prototype is reported when there is more than one element, and
// only the first element then receives it.
FQuerySelector FQuerySelector::append(IFlashDisplayObject* object) {
    FQuerySelector result;
    if (object == nullptr) {
        return result;
    }
    FlashMarkSweep::StackRoot root(object);
    IPrototype* prototype = object->asPrototype();
    if (prototype == nullptr && _count > 1) {
        ReportSelectionCheck("can't append object to multiple targets",
                             kSelectionOneObjectCondition);
    }
    for (int i = 0; i < _count; ++i) {
        IFlashDisplayObject* added = object;
        if (i > 0) {
            if (prototype == nullptr) {
                break;
            }
            added = SelectionNewInstance(prototype);
            // When no instance can be made, that element is skipped and the loop moves on to the
            // next element.
            if (added == nullptr) {
                continue;
            }
        }
        // Held across the wrap's and addChild's events, whose handlers may run
        // scripts, until the result holds it.
        FlashMarkSweep::StackRoot keepAdded(added);
        IFlashDisplayObject* element = _elements[i];
        IFlashSprite* target = element->asSprite();
        if (target == nullptr) {
            // An element that is not a sprite is wrapped first, and the object is added to the
            // wrapper. This local selection drops its reference at the end of the block, while the
            // wrapper stays in the tree.
            FQuerySelector wrappers;
            target = WrapSelectionElement(element, wrappers);
            if (target == nullptr) {
                // If wrapping fails, nothing is added to this element or any later one.
                break;
            }
        }
        target->addChild(added);
        result.add(added);
    }
    return result;
}

FQuerySelector FQuerySelector::append(const std::string& path) {
    // The registry creates the object from the path. If creation fails, the error is reported and
    // an empty selection is returned.
    IFlashDisplayObject* object = SelectionCreateObject(path, "can't add not existen item");
    return object != nullptr ? append(object) : FQuerySelector();
}

// --- Changing --------------------------------------------------------------------

FQuerySelector& FQuerySelector::add(const std::string& path) {
    // The path is resolved from the current object, not from the elements, and without a current
    // object nothing is added.
    if (currentObject != nullptr) {
        add(resolvePath(currentObject, path));
    }
    return *this;
}

// For example, [a b c d] with a predicate that keeps a and c becomes [a c b d] after the loop,
// with kept=2, and dropRange(2,4) then leaves [a c].
FQuerySelector& FQuerySelector::filter(const Predicate& predicate) {
    // Kept elements are swapped down to the write index; those dropped wait
    // between the write and the read index until the end.
    int kept = 0;
    int i = 0;
    try {
        for (; i < _count; ++i) {
            IFlashDisplayObject* object = _elements[i];
            const bool keep = predicate(object);
            if (i >= _count || _elements[i] != object) {
                break;  // the predicate changed the selection: the rest stays
            }
            if (keep) {
                std::swap(_elements[kept++], _elements[i]);
            }
        }
    } catch (...) {
        // If the predicate throws, the elements already judged as dropped are released. Elements
        // from the read index onward stay after the kept ones.
        dropRange(kept, i);
        throw;
    }
    dropRange(kept, i);
    return *this;
}

// Keeps the first occurrence of each element in its original order by comparing it with the kept
// prefix, which takes quadratic time. For example, [a b a c b] becomes [a b c].
FQuerySelector& FQuerySelector::unique() {
    int kept = 0;
    for (int i = 0; i < _count; ++i) {
        bool seen = false;
        for (int k = 0; k < kept && !seen; ++k) {
            seen = _elements[k] == _elements[i];
        }
        if (!seen) {
            std::swap(_elements[kept++], _elements[i]);
        }
    }
    dropRange(kept, _count);
    return *this;
}

// The first element that has a parent gets the object itself. Later elements get new instances of
// its prototype, so without a prototype only one element is replaced.
FQuerySelector& FQuerySelector::replace(IFlashDisplayObject* object) {
    if (object == nullptr) {
        return *this;
    }
    FlashMarkSweep::StackRoot root(object);
    IPrototype* prototype = object->asPrototype();
    if (prototype == nullptr && _count > 1) {
        ReportSelectionCheck("can't replace object in multiple targets",
                             kSelectionOneObjectCondition);
    }
    // Replacements are written from index 0; replaced elements and those without
    // a parent wait between the write and the read index until the end.
    int written = 0;
    int i = 0;
    try {
        for (; i < _count; ++i) {
            IFlashDisplayObject* element = _elements[i];
            IFlashSprite* parent = element->getParent();
            if (parent == nullptr) {
                // An element without a parent is not replaced and is dropped from the selection at
                // the end.
                continue;
            }
            IFlashDisplayObject* replacement = object;
            if (written > 0) {
                if (prototype == nullptr) {
                    break;  // the later elements stay as they are
                }
                replacement = SelectionNewInstance(prototype);
                if (replacement == nullptr) {
                    break;
                }
            }
            // All three are used across the events of the moves, whose handlers may
            // run scripts.
            FlashMarkSweep::StackRoot keepElement(element);
            FlashMarkSweep::StackRoot keepParent(parent);
            FlashMarkSweep::StackRoot keepReplacement(replacement);
            // The replacement is inserted at the element's index, which pushes the element one
            // place up, where removeChild then takes it out.
            parent->addChildAt(replacement, parent->getChildIndex(element));
            if (replacement->getParent() != parent) {
                continue;  // refused (reported): the element stays where it is
            }
            parent->removeChild(element);
            // The replacement takes the element's transform and name, so the display tree looks
            // the same as before.
            replacement->applyTransform(element);
            replacement->setName(element->getName());
            if (i >= _count || _elements[i] != element) {
                break;  // the tree's handlers changed the selection: the rest stays
            }
            // The element moves to the write slot, and setAt then puts the replacement there,
            // releasing this selection's reference to the element.
            std::swap(_elements[written], _elements[i]);
            setAt(written++, replacement);
        }
    } catch (...) {
        // On a throw, replaced elements still waiting in the gap are released. The rest of the
        // selection stays unchanged.
        dropRange(written, i);
        throw;
    }
    dropRange(written, i);
    return *this;
}

FQuerySelector& FQuerySelector::replace(const std::string& path) {
    // The registry creates the object from the path. If creation fails, the error is reported and
    // the selection is returned unchanged.
    IFlashDisplayObject* object = SelectionCreateObject(path, "can't replace to non existen item");
    return object != nullptr ? replace(object) : *this;
}

// --- On every element ----------------------------------------------------------

FQuerySelector& FQuerySelector::each(const Action& action) {
    // Reads _count on every pass, so elements removed by the action shorten the loop.
    for (int i = 0; i < _count; ++i) {
        // Held by the scope: the action may take it out of this selection.
        IFlashDisplayObject* object = _elements[i];
        CurrentObjectScope scope(object);
        action(object);
    }
    return *this;
}

FQuerySelector& FQuerySelector::alpha(float alpha) {
    return forEachElement([alpha](IFlashDisplayObject* object) { object->setAlpha(alpha); });
}

FQuerySelector& FQuerySelector::position(float x, float y) {
    return forEachElement([x, y](IFlashDisplayObject* object) { object->setPosition(x, y); });
}

FQuerySelector& FQuerySelector::shift(float dx, float dy) {
    return forEachElement([dx, dy](IFlashDisplayObject* object) {
        float x, y;
        object->getPosition(x, y);
        object->setPosition(x + dx, y + dy);
    });
}

FQuerySelector& FQuerySelector::scale(float sx, float sy) {
    return forEachElement([sx, sy](IFlashDisplayObject* object) { object->setScale(sx, sy); });
}

FQuerySelector& FQuerySelector::zoom(float factor) {
    return forEachElement([factor](IFlashDisplayObject* object) {
        float sx, sy;
        object->getScale(sx, sy);
        object->setScale(sx * factor, sy * factor);
    });
}

FQuerySelector& FQuerySelector::rotation(float radians) {
    return forEachElement([radians](IFlashDisplayObject* object) { object->setRotation(radians); });
}

FQuerySelector& FQuerySelector::skew(float shear) {
    return forEachElement([shear](IFlashDisplayObject* object) { object->setShear(shear); });
}

FQuerySelector& FQuerySelector::name(const std::string& name) {
    return forEachElement([&name](IFlashDisplayObject* object) { object->setName(name); });
}

FQuerySelector& FQuerySelector::rate(float rate) {
    return forEachElement([rate](IFlashDisplayObject* object) { object->setUpdateRate(rate); });
}

FQuerySelector& FQuerySelector::show(bool visible) {
    return forEachElement([visible](IFlashDisplayObject* object) { object->setVisible(visible); });
}

FQuerySelector& FQuerySelector::hide(bool hidden) {
    // hide(true) is show(false); hide(false) shows the elements.
    return show(!hidden);
}

FQuerySelector& FQuerySelector::text(const std::string& text) {
    return forEachElement([&text](IFlashDisplayObject* object) {
        if (IFlashText* field = object->asText()) {
            field->setText(text);
        }
    });
}

FQuerySelector& FQuerySelector::text(double number) {
    char written[32];
    // %.16g keeps up to 16 significant digits. For example, 2.5 gives "2.5" and 1e20 gives
    // "1e+20"; 32 bytes hold the longest result.
    std::snprintf(written, sizeof written, "%.16g", number);
    return text(std::string(written));
}

FQuerySelector& FQuerySelector::frame(const std::string& label) {
    return forEachElement([&label](IFlashDisplayObject* object) {
        if (IFlashMovieClip* clip = object->asMovieClip()) {
            clip->gotoLabel(label);
        }
    });
}

FQuerySelector& FQuerySelector::frame(int frame) {
    return forEachElement([frame](IFlashDisplayObject* object) {
        if (IFlashMovieClip* clip = object->asMovieClip()) {
            clip->gotoFrame(frame);
        }
    });
}

FQuerySelector& FQuerySelector::play(bool playing) {
    return forEachElement([playing](IFlashDisplayObject* object) {
        if (IFlashMovieClip* clip = object->asMovieClip()) {
            clip->setPlayback(playing);
        }
    });
}

FQuerySelector& FQuerySelector::stop() {
    return play(false);
}

FQuerySelector& FQuerySelector::fit(float x1, float y1, float x2, float y2) {
    // Scales each element uniformly to fit the box in its parent's space and then centres it. For
    // example, with the box 0..100 × 0..100 and bounds 0..50 × 0..20, kx=2 and ky=5, so k=2. If
    // the bounds after scaling are 10..110 × 10..50 at position (10,10), the new position is
    // (0,30), which centres the element at 0..100 × 30..70.
    return forEachElement([=](IFlashDisplayObject* object) {
        IFlashDisplayObject* space = SelectionParentOf(object);
        float bx1 = 0.0f, by1 = 0.0f, bx2 = 0.0f, by2 = 0.0f;
        object->getBounds(bx1, by1, bx2, by2, space);
        // An axis without size leaves the factor to the other one.
        const float infinity = std::numeric_limits<float>::infinity();
        const float kx = bx2 - bx1 != 0.0f ? (x2 - x1) / (bx2 - bx1) : infinity;
        const float ky = by2 - by1 != 0.0f ? (y2 - y1) / (by2 - by1) : infinity;
        // The smaller factor is chosen so the element fits on both axes. If both axes have no
        // size, k is infinite and the element is left unchanged.
        const float k = kx <= ky ? kx : ky;
        if (!std::isfinite(k)) {
            return;
        }
        float sx, sy;
        object->getScale(sx, sy);
        object->setScale(sx * k, sy * k);
        object->getBounds(bx1, by1, bx2, by2, space);
        float px, py;
        object->getPosition(px, py);
        object->setPosition((x2 - x1 - (bx2 - bx1)) * 0.5f + x1 - bx1 + px,
                            (y2 - y1 - (by2 - by1)) * 0.5f + y1 - by1 + py);
    });
}

FQuerySelector& FQuerySelector::detach() {
    return forEachElement([](IFlashDisplayObject* object) {
        // The elements leave the display tree but stay in this selection.
        if (IFlashSprite* parent = object->getParent()) {
            parent->removeChild(object);
        }
    });
}

FQuerySelector& FQuerySelector::empty() {
    return forEachElement([](IFlashDisplayObject* object) {
        if (IFlashSprite* sprite = object->asSprite()) {
            // Held across the children's "removed" handlers, which may run scripts.
            FlashMarkSweep::StackRoot root(sprite);
            // The count is read again after each removal, because the removed children's handlers
            // may change the children. The loop therefore ends only when the sprite has no
            // children left.
            for (int count = sprite->getChildrenCount(); count > 0;
                 count = sprite->getChildrenCount()) {
                sprite->removeChildAt(count - 1);
            }
        }
    });
}

// Wrapping stops at the first element that cannot be wrapped. Elements wrapped before it keep
// their wrappers, and the returned selection holds only those sprites.
FQuerySelector FQuerySelector::wrap() {
    FQuerySelector wrappers;
    for (int i = 0; i < _count; ++i) {
        if (WrapSelectionElement(_elements[i], wrappers) == nullptr) {
            break;
        }
    }
    return wrappers;
}

// --- Queries -----------------------------------------------------------------------

float FQuerySelector::alpha() const {
    // The getters below read the first element. On an empty selection get reports an error and the
    // getter returns 0 or an empty value.
    IFlashDisplayObject* object = get(0);
    return object != nullptr ? object->getAlpha() : 0.0f;
}

FQuerySelector::Point FQuerySelector::position(int index) const {
    Point point;
    // An out-of-range index is reported by get, and the point keeps its default values.
    if (IFlashDisplayObject* object = get(index)) {
        object->getPosition(point.x, point.y);
    }
    return point;
}

FQuerySelector::Point FQuerySelector::scale(int index) const {
    Point factors;
    if (IFlashDisplayObject* object = get(index)) {
        object->getScale(factors.x, factors.y);
    }
    return factors;
}

float FQuerySelector::rotation() const {
    IFlashDisplayObject* object = get(0);
    return object != nullptr ? object->getRotation() : 0.0f;
}

float FQuerySelector::skew() const {
    IFlashDisplayObject* object = get(0);
    return object != nullptr ? object->getShear() : 0.0f;
}

std::string FQuerySelector::name(int index) const {
    IFlashDisplayObject* object = get(index);
    return object != nullptr ? object->getName() : std::string();
}

float FQuerySelector::rate() const {
    IFlashDisplayObject* object = get(0);
    return object != nullptr ? object->getUpdateRate() : 0.0f;
}

std::string FQuerySelector::text() const {
    IFlashDisplayObject* object = get(0);
    if (object == nullptr) {
        return std::string();
    }
    IFlashText* field = object->asText();
    // An element that is not a text field is reported through Halt and gives an empty string.
    if (field == nullptr) {
        Halt("not a text field");
        return std::string();
    }
    return field->getText();
}

int FQuerySelector::frame() const {
    IFlashDisplayObject* object = get(0);
    // Returns 0 both for an empty selection and for a first element that is not a movie clip.
    IFlashMovieClip* clip = object != nullptr ? object->asMovieClip() : nullptr;
    return clip != nullptr ? clip->getCurrentFrame() : 0;
}

// Computes the least common multiple of the frame counts of the movie clips; other elements are
// ignored. For example, clips with 4 and 6 frames give 4/gcd(4,6)*6 = 12. With no clips the result
// is 1.
int FQuerySelector::frames() const {
    int64_t multiple = 1;
    bool tooLarge = false;
    for (int i = 0; i < _count; ++i) {
        IFlashMovieClip* clip = _elements[i]->asMovieClip();
        if (clip == nullptr) {
            continue;
        }
        const int64_t count = clip->countFrames();
        // A clip with zero frames makes the result 0, and a later clip cannot change that.
        if (multiple == 0 || count == 0) {
            multiple = 0;  // a clip without frames makes the multiple 0
            continue;
        }
        if (tooLarge) {
            continue;
        }
        // Dividing before multiplying keeps the intermediate value small. Once the multiple passes
        // the int range, it stops updating, and the result becomes INT_MAX unless a clip with zero
        // frames gives 0.
        multiple = multiple / SelectionGreatestCommonDivisor(multiple, count) * count;
        if (multiple > INT_MAX || multiple < INT_MIN) {
            tooLarge = true;
        }
    }
    if (multiple == 0) {
        return 0;
    }
    return tooLarge ? INT_MAX : static_cast<int>(multiple);
}

FQuerySelector::Box FQuerySelector::bounds(IFlashDisplayObject* target) const {
    Box box;
    if (IFlashDisplayObject* object = get(0)) {
        // The bounds are taken in the space of target. For an empty selection the box keeps its
        // default values.
        object->getBounds(box.x1, box.y1, box.x2, box.y2, target);
    }
    return box;
}

FQuerySelector::Box FQuerySelector::textBounds() const {
    Box box;
    IFlashDisplayObject* object = get(0);
    if (object == nullptr) {
        return box;
    }
    if (IFlashText* field = object->asText()) {
        // A text field is measured by its content; any other element uses its plain bounds with no
        // target.
        MeasureTextFieldContent(field, box.x1, box.y1, box.x2, box.y2);
    } else {
        object->getBounds(box.x1, box.y1, box.x2, box.y2, nullptr);
    }
    return box;
}

FQuerySelector::Size FQuerySelector::textSize() const {
    const Box box = textBounds();
    Size size;
    // For example, a box from x1=10 to x2=60 gives a width of 50.
    size.width = box.x2 - box.x1;
    size.height = box.y2 - box.y1;
    return size;
}

}  // namespace fquery

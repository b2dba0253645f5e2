// The selection methods of the Lua class "fQueryObject": building, changing,
// reading, setting every element, querying one and editing the tree. Methods that
// change the selection return the very value they were called on
// (return_reference_to); those that build one return a new value owned by Lua.
#include <string>
#include <vector>

#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <luabind/out_value_policy.hpp>
#include <luabind/return_reference_to_policy.hpp>

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/fquery/fquery.h"
#include "FQueryLuaParts.h"
#include "Utils/Checks.h"

namespace {

using fquery::FQuerySelector;

// The callback of apply, filter and closest must be given (neither nil nor false).
bool FQueryLuaCallbackGiven(const luabind::object& callback) {
    // Reports a missing callback through Halt. If control comes back, each caller falls back in
    // its own way: closest returns an empty selection, while filter and apply leave the selection
    // unchanged.
    if (!fquery_lua::LuaTruth(callback)) {
        Halt("callback is nil");
        return false;
    }
    return true;
}

// Calls the callback with the element; an error in it leaves as a Lua error of the
// calling script.
bool FQueryLuaAsk(const luabind::object& callback, IFlashDisplayObject* element) {
    // The callback gets the element as its only argument. Only the truth of its first result
    // counts, so any value other than nil or false keeps or matches the element.
    return fquery_lua::LuaTruth(luabind::call_function<luabind::object>(callback, element));
}

// --- Building ---------------------------------------------------------------------

FQuerySelector FQueryLuaChildren(const FQuerySelector& s) {
    // With no path, this returns the direct children of every sprite in the selection. Elements
    // that are not sprites add nothing.
    return s.children();
}
// Each element's path result lands in a new selection in element order. An element whose path
// resolves to nothing adds nothing, because add drops null.
FQuerySelector FQueryLuaChildren1(const FQuerySelector& s, const std::string& path) {
    return s.children(path);
}
// The order is element first, then path. For [e1, e2] and paths "a", "b" the result is e1/a, e1/b,
// e2/a, e2/b. A table of the same paths orders the result by path instead.
FQuerySelector FQueryLuaChildren2(const FQuerySelector& s, const std::string& a,
                                  const std::string& b) {
    return s.children(std::vector<std::string>{a, b});
}
FQuerySelector FQueryLuaChildren3(const FQuerySelector& s, const std::string& a,
                                  const std::string& b, const std::string& c) {
    return s.children(std::vector<std::string>{a, b, c});
}
FQuerySelector FQueryLuaChildren4(const FQuerySelector& s, const std::string& a,
                                  const std::string& b, const std::string& c,
                                  const std::string& d) {
    return s.children(std::vector<std::string>{a, b, c, d});
}

// A table of paths, in its traversal order; values that are no strings are
// reported and skipped. Anything but a table is reported and selects nothing.
FQuerySelector FQueryLuaChildrenOfTable(const FQuerySelector& s, const luabind::object& table) {
    // Anything other than a table, including nil, is reported and gives Lua an empty selection.
    if (luabind::type(table) != LUA_TTABLE) {
        Halt("array of children expected as second argument");
        return FQuerySelector();
    }
    std::vector<std::string> paths;
    // A value that is not a string is reported. If Halt returns, that value is skipped and the
    // remaining values are still read.
    for (luabind::iterator it(table), end; it != end; ++it) {
        luabind::object value = *it;
        if (luabind::type(value) != LUA_TSTRING) {
            Halt("expected array of strings");
            continue;
        }
        paths.push_back(luabind::object_cast<std::string>(value));
    }
    // The order is path first, then element. For [e1, e2] and {"a", "b"} the result is e1/a, e2/a,
    // e1/b, e2/b, unlike the string overloads of children.
    return s.childrenByPath(paths);
}

// Returns a new selection holding one parent per element that has one. Siblings give their shared
// parent more than once until unique is called.
FQuerySelector FQueryLuaParent(const FQuerySelector& s) {
    return s.parent();
}

// A missing callback gives an empty selection rather than an error.
FQuerySelector FQueryLuaClosest(const FQuerySelector& s, const luabind::object& callback) {
    if (!FQueryLuaCallbackGiven(callback)) {
        return FQuerySelector();
    }
    // The lambda holds the callback by reference, which is valid only while closest runs. A Lua
    // error raised inside the callback leaves through closest.
    return s.closest(
        [&callback](IFlashDisplayObject* object) { return FQueryLuaAsk(callback, object); });
}

// The selection is non-const because append adds the object to the elements' display tree. The
// result is a new selection of the objects that were added.
FQuerySelector FQueryLuaAppendObject(FQuerySelector& s, IFlashDisplayObject* object) {
    return s.append(object);
}
FQuerySelector FQueryLuaAppendPath(FQuerySelector& s, const std::string& path) {
    return s.append(path);
}

// --- Changing ----------------------------------------------------------------------

FQuerySelector& FQueryLuaAddObject(FQuerySelector& s, IFlashDisplayObject* object) {
    return s.add(object);
}
// The path is resolved from the current object, not from the selection's elements, so outside an
// apply callback it may add nothing.
FQuerySelector& FQueryLuaAddPath(FQuerySelector& s, const std::string& path) {
    return s.add(path);
}

// Without a callback the selection is returned unchanged, not emptied.
FQuerySelector& FQueryLuaFilter(FQuerySelector& s, const luabind::object& callback) {
    if (!FQueryLuaCallbackGiven(callback)) {
        return s;
    }
    return s.filter(
        [&callback](IFlashDisplayObject* object) { return FQueryLuaAsk(callback, object); });
}

// Keeps the first occurrence of each element in its original order.
FQuerySelector& FQueryLuaUnique(FQuerySelector& s) {
    return s.unique();
}

// clear returns nothing, so the selection itself is returned here to give the self policy its
// reference.
FQuerySelector& FQueryLuaClear(FQuerySelector& s) {
    s.clear();
    return s;
}

// Replaces the elements in the display tree and then in this selection, which afterwards holds the
// replacements.
FQuerySelector& FQueryLuaReplaceObject(FQuerySelector& s, IFlashDisplayObject* object) {
    return s.replace(object);
}
FQuerySelector& FQueryLuaReplacePath(FQuerySelector& s, const std::string& path) {
    return s.replace(path);
}

// --- Reading ----------------------------------------------------------------------

int FQueryLuaSize(const FQuerySelector& s) {
    // Counts the elements, duplicates included.
    return s.size();
}
// get() reads index 0; on an empty selection it reports an error and returns null.
IFlashDisplayObject* FQueryLuaGet(const FQuerySelector& s) {
    return s.get(0);
}
// The index is passed through unchanged, so it is zero-based unlike Lua arrays. For example,
// sel:get(1) is the second element.
IFlashDisplayObject* FQueryLuaGetAt(const FQuerySelector& s, int index) {
    return s.get(index);
}

// --- On every element ----------------------------------------------------------

FQuerySelector& FQueryLuaApply(FQuerySelector& s, const luabind::object& callback) {
    // Without a callback nothing runs and the selection is returned unchanged.
    if (!FQueryLuaCallbackGiven(callback)) {
        return s;
    }
    // During each call the element is the current object, so fQuery() and add(path) inside the
    // callback start from it. The callback's results are ignored.
    return s.each([&callback](IFlashDisplayObject* object) {
        luabind::call_function<luabind::object>(callback, object);
    });
}

// The per-element setters below apply one value to every element and return the same selection, so
// calls can be chained.
FQuerySelector& FQueryLuaSetAlpha(FQuerySelector& s, float alpha) {
    return s.alpha(alpha);
}
FQuerySelector& FQueryLuaSetPosition(FQuerySelector& s, float x, float y) {
    return s.position(x, y);
}
FQuerySelector& FQueryLuaShift(FQuerySelector& s, float dx, float dy) {
    return s.shift(dx, dy);
}
FQuerySelector& FQueryLuaSetScale(FQuerySelector& s, float sx, float sy) {
    return s.scale(sx, sy);
}
FQuerySelector& FQueryLuaZoom(FQuerySelector& s, float factor) {
    return s.zoom(factor);
}
FQuerySelector& FQueryLuaSetRotation(FQuerySelector& s, float radians) {
    return s.rotation(radians);
}
FQuerySelector& FQueryLuaSetSkew(FQuerySelector& s, float shear) {
    return s.skew(shear);
}
FQuerySelector& FQueryLuaSetName(FQuerySelector& s, const std::string& name) {
    return s.name(name);
}
FQuerySelector& FQueryLuaSetRate(FQuerySelector& s, float rate) {
    return s.rate(rate);
}
// show() with no argument means show(true).
FQuerySelector& FQueryLuaShow(FQuerySelector& s) {
    return s.show(true);
}
// show(false) hides the elements.
FQuerySelector& FQueryLuaShowIf(FQuerySelector& s, bool visible) {
    return s.show(visible);
}
// hide() with no argument means hide(true), which shows nothing.
FQuerySelector& FQueryLuaHide(FQuerySelector& s) {
    return s.hide(true);
}
FQuerySelector& FQueryLuaHideIf(FQuerySelector& s, bool hidden) {
    return s.hide(hidden);
}
FQuerySelector& FQueryLuaSetText(FQuerySelector& s, const std::string& text) {
    return s.text(text);
}
// The number is written with up to 16 significant digits. For example, 3 gives "3" and 0.5 gives
// "0.5".
FQuerySelector& FQueryLuaSetTextNumber(FQuerySelector& s, double number) {
    return s.text(number);
}
// Elements that are not movie clips are skipped by both frame setters.
FQuerySelector& FQueryLuaGotoLabel(FQuerySelector& s, const std::string& label) {
    return s.frame(label);
}
FQuerySelector& FQueryLuaGotoFrame(FQuerySelector& s, int frame) {
    return s.frame(frame);
}
// play() with no argument starts playback; play(false) does the same as stop().
FQuerySelector& FQueryLuaPlay(FQuerySelector& s) {
    return s.play(true);
}
FQuerySelector& FQueryLuaPlayIf(FQuerySelector& s, bool playing) {
    return s.play(playing);
}
FQuerySelector& FQueryLuaStop(FQuerySelector& s) {
    return s.stop();
}
// The four numbers are the corners of the box to fit into, given as x1, y1, x2, y2.
FQuerySelector& FQueryLuaFit(FQuerySelector& s, float x1, float y1, float x2, float y2) {
    return s.fit(x1, y1, x2, y2);
}
FQuerySelector& FQueryLuaDetach(FQuerySelector& s) {
    return s.detach();
}
FQuerySelector& FQueryLuaEmpty(FQuerySelector& s) {
    return s.empty();
}
// The new sprites are not handed back: the selection itself is.
FQuerySelector& FQueryLuaWrap(FQuerySelector& s) {
    // The selection of new wrapper sprites returned by wrap is destroyed here, dropping its
    // references. The sprites remain in the display tree, and this selection still holds the
    // original elements.
    s.wrap();
    return s;
}

// --- Queries -------------------------------------------------------------------------

float FQueryLuaAlpha(const FQuerySelector& s) {
    // The getters below read only the first element unless an index is given.
    return s.alpha();
}
// Both values come back to Lua as results, not through arguments, because of the out-value policy.
void FQueryLuaPosition(const FQuerySelector& s, float& x, float& y) {
    const FQuerySelector::Point point = s.position();
    x = point.x;
    y = point.y;
}
void FQueryLuaPositionAt(const FQuerySelector& s, int index, float& x, float& y) {
    const FQuerySelector::Point point = s.position(index);
    x = point.x;
    y = point.y;
}
// Returns the x and y scale factors of the element as two numbers.
void FQueryLuaScale(const FQuerySelector& s, float& sx, float& sy) {
    const FQuerySelector::Point factors = s.scale();
    sx = factors.x;
    sy = factors.y;
}
void FQueryLuaScaleAt(const FQuerySelector& s, int index, float& sx, float& sy) {
    const FQuerySelector::Point factors = s.scale(index);
    sx = factors.x;
    sy = factors.y;
}
float FQueryLuaRotation(const FQuerySelector& s) {
    return s.rotation();
}
float FQueryLuaSkew(const FQuerySelector& s) {
    return s.skew();
}
std::string FQueryLuaName(const FQuerySelector& s) {
    return s.name();
}
std::string FQueryLuaNameAt(const FQuerySelector& s, int index) {
    return s.name(index);
}
float FQueryLuaRate(const FQuerySelector& s) {
    return s.rate();
}
std::string FQueryLuaText(const FQuerySelector& s) {
    return s.text();
}
// Reads the current frame of the first element; this is 0 when it is not a movie clip.
int FQueryLuaFrame(const FQuerySelector& s) {
    return s.frame();
}
// Returns the least common multiple of the frame counts of all clips in the selection, not the
// count of one clip.
int FQueryLuaFrames(const FQuerySelector& s) {
    return s.frames();
}
// Splits a box into the four out values that Lua receives as x1, y1, x2, y2.
void FQueryLuaBoxOut(const FQuerySelector::Box& box, float& x1, float& y1, float& x2, float& y2) {
    x1 = box.x1;
    y1 = box.y1;
    x2 = box.x2;
    y2 = box.y2;
}
void FQueryLuaBounds(const FQuerySelector& s, float& x1, float& y1, float& x2, float& y2) {
    FQueryLuaBoxOut(s.bounds(), x1, y1, x2, y2);
}
// The second Lua argument is the display object whose space the bounds are given in.
void FQueryLuaBoundsIn(const FQuerySelector& s, IFlashDisplayObject* target, float& x1, float& y1,
                       float& x2, float& y2) {
    FQueryLuaBoxOut(s.bounds(target), x1, y1, x2, y2);
}
void FQueryLuaTextBounds(const FQuerySelector& s, float& x1, float& y1, float& x2, float& y2) {
    FQueryLuaBoxOut(s.textBounds(), x1, y1, x2, y2);
}
// Width and height come from the text bounds, so a non-text element gives the size of its plain
// bounds.
void FQueryLuaTextSize(const FQuerySelector& s, float& width, float& height) {
    const FQuerySelector::Size size = s.textSize();
    width = size.width;
    height = size.height;
}

}  // namespace

namespace fquery_lua {

void AddSelectionMethods(SelectionClass& selection) {
    using namespace luabind;
    // Every call made with this policy returns, in Lua, the userdata it was called on. That is why
    // sel:alpha(0.5):show() acts on one selection, while building methods that lack the policy
    // give Lua a new one.
    const auto self = return_reference_to(_1);
    // Parameters 2 and 3 are not read from Lua; their values after the call become the results.
    // For example, local x, y = sel:position().
    const auto two = pure_out_value(_2) + pure_out_value(_3);
    // The index stays an argument at position 2, so the outputs move to 3 and 4. For example,
    // local sx, sy = sel:scale(0).
    const auto twoAfterIndex = pure_out_value(_3) + pure_out_value(_4);
    // Gives Lua four results, x1, y1, x2, y2, for bounds() and textBounds().
    const auto four =
        pure_out_value(_2) + pure_out_value(_3) + pure_out_value(_4) + pure_out_value(_5);
    // The target is argument 2, as in sel:bounds(other), and the four corners follow as results.
    const auto fourAfterTarget =
        pure_out_value(_3) + pure_out_value(_4) + pure_out_value(_5) + pure_out_value(_6);

    // Overloads that share a name are chosen by luabind from the Lua arguments. sel:alpha() reads
    // a value, while sel:alpha(0.5) sets it and returns the selection.
    selection
        // Building.
        .def("children", &FQueryLuaChildren)
        .def("children", &FQueryLuaChildren1)
        .def("children", &FQueryLuaChildren2)
        .def("children", &FQueryLuaChildren3)
        .def("children", &FQueryLuaChildren4)
        .def("children", &FQueryLuaChildrenOfTable)
        .def("parent", &FQueryLuaParent)
        .def("closest", &FQueryLuaClosest)
        .def("append", &FQueryLuaAppendPath)
        .def("append", &FQueryLuaAppendObject)
        // Changing.
        .def("add", &FQueryLuaAddObject, self)
        .def("add", &FQueryLuaAddPath, self)
        .def("filter", &FQueryLuaFilter, self)
        .def("unique", &FQueryLuaUnique, self)
        .def("clear", &FQueryLuaClear, self)
        .def("replace", &FQueryLuaReplacePath, self)
        .def("replace", &FQueryLuaReplaceObject, self)
        // Reading.
        .def("size", &FQueryLuaSize)
        .def("get", &FQueryLuaGet)
        .def("get", &FQueryLuaGetAt)
        // On every element, and the queries of one.
        .def("apply", &FQueryLuaApply, self)
        .def("alpha", &FQueryLuaSetAlpha, self)
        .def("alpha", &FQueryLuaAlpha)
        .def("position", &FQueryLuaSetPosition, self)
        .def("position", &FQueryLuaPosition, two)
        .def("position", &FQueryLuaPositionAt, twoAfterIndex)
        .def("shift", &FQueryLuaShift, self)
        .def("scale", &FQueryLuaSetScale, self)
        .def("scale", &FQueryLuaScale, two)
        .def("scale", &FQueryLuaScaleAt, twoAfterIndex)
        .def("zoom", &FQueryLuaZoom, self)
        .def("rotation", &FQueryLuaSetRotation, self)
        .def("rotation", &FQueryLuaRotation)
        .def("skew", &FQueryLuaSetSkew, self)
        .def("skew", &FQueryLuaSkew)
        .def("name", &FQueryLuaSetName, self)
        .def("name", &FQueryLuaNameAt)
        .def("name", &FQueryLuaName)
        .def("rate", &FQueryLuaSetRate, self)
        .def("rate", &FQueryLuaRate)
        .def("show", &FQueryLuaShowIf, self)
        .def("show", &FQueryLuaShow, self)
        .def("hide", &FQueryLuaHideIf, self)
        .def("hide", &FQueryLuaHide, self)
        .def("text", &FQueryLuaSetText, self)
        .def("text", &FQueryLuaSetTextNumber, self)
        .def("text", &FQueryLuaText)
        .def("frame", &FQueryLuaGotoLabel, self)
        .def("frame", &FQueryLuaGotoFrame, self)
        .def("frame", &FQueryLuaFrame)
        .def("frames", &FQueryLuaFrames)
        .def("play", &FQueryLuaPlayIf, self)
        .def("play", &FQueryLuaPlay, self)
        .def("stop", &FQueryLuaStop, self)
        .def("fit", &FQueryLuaFit, self)
        .def("bounds", &FQueryLuaBounds, four)
        .def("bounds", &FQueryLuaBoundsIn, fourAfterTarget)
        .def("textBounds", &FQueryLuaTextBounds, four)
        .def("textSize", &FQueryLuaTextSize, two)
        // The display tree around the elements.
        .def("detach", &FQueryLuaDetach, self)
        .def("empty", &FQueryLuaEmpty, self)
        .def("wrap", &FQueryLuaWrap, self);
}

}  // namespace fquery_lua

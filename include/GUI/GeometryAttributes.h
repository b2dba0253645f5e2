// The geometry a layer's XML gives the stock widgets, read through one range check:
// places, sizes and offsets in pixels (a widget's position, a button's rectangle
// and caption place, a round button's offsets, a list's width and line step, a
// message box's margin, a slider's offsets and limits, an edit box's width) and the
// number of lines a list shows.
//
// The ranges are chosen so that nothing the widgets make of the values leaves the
// range of int: a coordinate lies within kLargestCoordinate pixels of 0, so that a
// position plus a size or an offset, a point moved into a child's space or the
// positions of a chain of parents stay far inside int; a list shows at most
// kLargestLineCount lines, so that its line places (line index times step, from its
// position) do too. A float margin in range also rules out NaN and infinity before
// it becomes a size in int.
//
// A value out of its range is a failed check: reported through ReportError, titled
// with the element's name (first letter in capitals), the attribute, the widget's
// name and the value read, for example "Rectangle attribute 'x' of widget 'ok' is
// out of range: 2147483647". It is then left out: the value keeps what it had, as
// when the attribute is absent. Integers are read with utils::ParseInt, which
// already reads a number beyond int as 0; floats with Xml::TryGetAttributeFloat.
//
// Places and sizes that scripts give widgets are held within the same range
// (HeldCoordinate), quietly: a number beyond it becomes the nearer end, with no
// report, so a script that parks a widget far off the screen goes on running and
// the widget stays off the screen.
//
// The readers: main thread only (the reports). Depends on the XML readers, the
// checks and the point and rectangle types.
#pragma once

#include <string>

#include "Utils/IPoint.h"
#include "Utils/IRect.h"
#include "Utils/Xml.h"

namespace GUI {

constexpr int kLargestCoordinate = 1000000;
constexpr int kLargestLineCount = 1000;

// An integer coordinate, size or offset within -kLargestCoordinate to
// kLargestCoordinate. True when the attribute was present and in range, and stored.
bool ReadCoordinate(const Xml::Element* elem, const char* attribute, const std::string& widget,
                    int& value);

// A length in pixels as a float, within the same range (which NaN is not).
bool ReadLength(const Xml::Element* elem, const char* attribute, const std::string& widget,
                float& value);

// A number of lines, 0 to kLargestLineCount.
bool ReadLineCount(const Xml::Element* elem, const char* attribute, const std::string& widget,
                   int& value);

// "x" and "y", each 0 when absent or out of range.
IPoint ReadPoint(const Xml::Element* elem, const std::string& widget);

// "x", "y", "width" and "height", each 0 when absent or out of range.
IRect ReadRect(const Xml::Element* elem, const std::string& widget);

// The number within -kLargestCoordinate to kLargestCoordinate nearest to value.
int HeldCoordinate(int value);
// Each coordinate held.
IPoint HeldPoint(const IPoint& point);
// Place and size held.
IRect HeldRect(const IRect& rect);

}  // namespace GUI

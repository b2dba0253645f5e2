// Reading the stock widgets' geometry attributes through one range check, and
// holding scripts' geometry within the same range.
#include "GUI/GeometryAttributes.h"

#include <algorithm>
#include <cctype>

#include "Utils/Checks.h"
#include "Utils/utils.h"

namespace GUI {

namespace {

// The overloads choose the int or float attribute reader by the type of read, so the one template
// serves both kinds.
bool TryReadGeometry(const Xml::Element* elem, const char* attribute, int& read) {
    return Xml::TryGetIntAttribute(elem, attribute, read);
}

bool TryReadGeometry(const Xml::Element* elem, const char* attribute, float& read) {
    return Xml::TryGetAttributeFloat(elem, attribute, read);
}

// The attribute, when present, read and stored if it lies in [lowest, highest];
// otherwise the failed check, titled with where the value came from (NaN lies in
// no range).
template <class T>
bool ReadGeometryInRange(const Xml::Element* elem, const char* attribute, const std::string& widget,
                         T lowest, T highest, const char* condition, T& value) {
    // Reading into a temporary leaves value untouched when the attribute is absent or rejected.
    T read = 0;
    if (!TryReadGeometry(elem, attribute, read)) {
        return false;
    }
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    if (!(lowest <= read && read <= highest)) {
        std::string element(elem->name(), elem->name_size());
        // The element name is capitalised for the message, e.g. element "adjust" gives "Adjust
        // attribute 'width' of widget ...".
        if (!element.empty()) {
            element[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(element[0])));
        }
        // The report carries the condition text and this file's own location, not the caller's;
        // the read then gives false.
        ReportError(element + " attribute '" + attribute + "' of widget '" + widget +
                        "' is out of range: " + utils::ToString(read),
                    condition, __FILE__, __LINE__);
        return false;
    }
    value = read;
    return true;
}

}  // namespace

bool ReadCoordinate(const Xml::Element* elem, const char* attribute, const std::string& widget,
                    int& value) {
    return ReadGeometryInRange(elem, attribute, widget, -kLargestCoordinate, kLargestCoordinate,
                               "-kLargestCoordinate <= value && value <= kLargestCoordinate",
                               value);
}

bool ReadLength(const Xml::Element* elem, const char* attribute, const std::string& widget,
                float& value) {
    return ReadGeometryInRange(elem, attribute, widget, -static_cast<float>(kLargestCoordinate),
                               static_cast<float>(kLargestCoordinate),
                               "-kLargestCoordinate <= value && value <= kLargestCoordinate",
                               value);
}

// Line counts may not be negative, unlike coordinates and lengths.
bool ReadLineCount(const Xml::Element* elem, const char* attribute, const std::string& widget,
                   int& value) {
    return ReadGeometryInRange(elem, attribute, widget, 0, kLargestLineCount,
                               "0 <= value && value <= kLargestLineCount", value);
}

// An absent or rejected x or y keeps the value from IPoint's default constructor.
IPoint ReadPoint(const Xml::Element* elem, const std::string& widget) {
    IPoint point;
    ReadCoordinate(elem, "x", widget, point.x);
    ReadCoordinate(elem, "y", widget, point.y);
    return point;
}

// Each field is read on its own, so one bad attribute does not stop the others; width and height
// may be negative, since they share the coordinate range.
IRect ReadRect(const Xml::Element* elem, const std::string& widget) {
    IRect rect;
    ReadCoordinate(elem, "x", widget, rect.x);
    ReadCoordinate(elem, "y", widget, rect.y);
    ReadCoordinate(elem, "width", widget, rect.width);
    ReadCoordinate(elem, "height", widget, rect.height);
    return rect;
}

// Scripts' values are clamped rather than rejected: anything below -kLargestCoordinate becomes
// -kLargestCoordinate, anything above becomes kLargestCoordinate.
int HeldCoordinate(int value) {
    return std::clamp(value, -kLargestCoordinate, kLargestCoordinate);
}

IPoint HeldPoint(const IPoint& point) {
    return IPoint(HeldCoordinate(point.x), HeldCoordinate(point.y));
}

// Width and height are held to the same symmetric range as the corner, so negative sizes pass.
IRect HeldRect(const IRect& rect) {
    return IRect(HeldCoordinate(rect.x), HeldCoordinate(rect.y), HeldCoordinate(rect.width),
                 HeldCoordinate(rect.height));
}

}  // namespace GUI

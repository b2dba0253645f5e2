// Typed reads of XML attributes on rapidxml elements.
//
// Required readers (Get...) halt with "Attribute '<name>' doesn't exist" when the
// attribute is missing and give an empty value; optional readers (...Or, Try...)
// never report. Names match exactly, the first of two equal names counts, and
// unreadable numbers read as 0, unreadable booleans as false. A null element is
// reported with "xe is NULL" by every reader.
// Depends on the checks, the number readers and the point and rectangle types.
#pragma once

#include <cstdint>
#include <string>

#include <rapidxml/rapidxml.hpp>

#include "Utils/FPoint.h"
#include "Utils/IPoint.h"
#include "Utils/IRect.h"

namespace Xml {

using Element = rapidxml::xml_node<char>;

bool HasAttribute(const Element* xe, const std::string& name);

std::string GetStringAttribute(const Element* xe, const std::string& name);
int GetIntAttribute(const Element* xe, const std::string& name);
float GetFloatAttribute(const Element* xe, const std::string& name);
bool GetBoolAttribute(const Element* xe, const std::string& name);

std::string GetStringAttributeOr(const Element* xe, const std::string& name,
                                 const std::string& defaultValue);
int GetIntAttributeOr(const Element* xe, const std::string& name, int defaultValue);
float GetFloatAttributeOr(const Element* xe, const std::string& name, float defaultValue);
bool GetBoolAttributeOr(const Element* xe, const std::string& name, bool defaultValue);

// True and the value stored when the attribute exists; the output is untouched
// otherwise.
bool TryGetAttribute(const Element* xe, const std::string& name, std::string& value);
bool TryGetAttributeShort(const Element* xe, const std::string& name, int16_t& value);
bool TryGetAttributeFloat(const Element* xe, const std::string& name, float& value);
// Read with utils::ParseInt.
bool TryGetIntAttribute(const Element* xe, const std::string& name, int& value);

// "x" and "y" (and "width", "height"), each 0 when missing.
IPoint ReadIPoint(const Element* xe);
FPoint ReadFPoint(const Element* xe);
IRect ReadIRect(const Element* xe);

}  // namespace Xml

namespace utils {

// As Xml::TryGetAttribute, read as an unsigned byte (low 8 bits) or a boolean.
bool ReadByteAttribute(const Xml::Element* xe, const std::string& name, uint8_t& value);
bool ReadBoolAttribute(const Xml::Element* xe, const std::string& name, bool& value);

}  // namespace utils

// What the two text-table readers share: parsing a file's bytes (Xml::Document) and
// reading texts out of the parsed elements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Utils/Xml.h"

namespace LuaC {
namespace textTable {

typedef rapidxml::xml_node<char> Element;

// A parsed text-table document.
class Document {
public:
    // Parses the bytes; a parse error is reported with the file's name and leaves the
    // document without root.
    Document(const std::vector<uint8_t>& bytes, const std::string& file);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The first element of the document, or null.
    Element* Root() const;

private:
    Xml::Document _doc;
};

// The first child element of that name, or null (also for a null parent).
Element* Child(const Element* parent, const char* name);
// The next sibling element of that name, or null.
Element* Next(const Element* element, const char* name);
// The value of the element's first child node (its text); empty without one.
std::string FirstChildValue(const Element* element);

}  // namespace textTable
}  // namespace LuaC

// Parsing of text-table files.
#include "TextTableDocument.h"

#include <utility>

#include "Utils/Checks.h"

namespace LuaC {
namespace textTable {

Document::Document(const std::vector<uint8_t>& bytes, const std::string& file) {
    _doc.Parse(bytes, Xml::OnMalformed::Report("Text table '" + file + "' is not well-formed: "));
}

Element* Document::Root() const {
    return _doc.Root();
}

// Child, Next and FirstChildValue all accept null, so lookups can be chained: Child(Child(content,
// "office:body"), "office:spreadsheet") is null when either level is missing.
Element* Child(const Element* parent, const char* name) {
    return parent ? parent->first_node(name) : NULL;
}

Element* Next(const Element* element, const char* name) {
    return element ? element->next_sibling(name) : NULL;
}

std::string FirstChildValue(const Element* element) {
    const Element* child = element ? element->first_node() : NULL;
    // Copies by value_size, so the result does not depend on a terminator after the value.
    return child ? std::string(child->value(), child->value_size()) : std::string();
}

}  // namespace textTable
}  // namespace LuaC

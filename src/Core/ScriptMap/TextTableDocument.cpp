// Parsing of text-table files.
#include "TextTableDocument.h"

#include <utility>

#include "Core/Application.h"
#include "Utils/Checks.h"

namespace LuaC {
namespace textTable {

Document::Document(std::vector<uint8_t> bytes, const std::string& file)
    : _text(bytes.begin(), bytes.end()) {
    // rapidxml parses in place and stops at the terminating zero.
    _text.push_back('\0');
    try {
        _doc.parse<0>(_text.data());
        _parsed = true;
    } catch (const rapidxml::parse_error& e) {
        Halt("Text table '" + file + "' is not well-formed: " + e.what());
    }
}

Element* Document::Root() const {
    if (!_parsed) {
        return NULL;
    }
    for (Element* node = _doc.first_node(); node; node = node->next_sibling()) {
        if (node->type() == rapidxml::node_element) {
            return node;
        }
    }
    return NULL;
}

Element* Child(const Element* parent, const char* name) {
    return parent ? parent->first_node(name) : NULL;
}

Element* Next(const Element* element, const char* name) {
    return element ? element->next_sibling(name) : NULL;
}

std::string FirstChildValue(const Element* element) {
    const Element* child = element ? element->first_node() : NULL;
    return child ? std::string(child->value(), child->value_size()) : std::string();
}

void LoadingStep() {
    if (Core::appInstance) {
        Core::appInstance->LoadingStep();
    }
}

}  // namespace textTable
}  // namespace LuaC

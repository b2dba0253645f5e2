// The readers of data-definition files (the Flash source lists) and the reporter of
// their format errors.
#include "Flash/bindings/DataDefinition.h"

#include "Utils/Checks.h"

// Every format error is reported from this one place, so that the reports of all
// readers name the same file and line.
void DataDefinitionHalt(const std::string& message) {
    Halt(message);
}

namespace {

// Reads a required attribute that must not be written as a child element.
std::string ReadRequiredSourceAttribute(const Xml::Element* element, const char* name) {
    if (element->first_node(name) != nullptr) {
        DataDefinitionHalt(std::string("Unexpected node '") + name + "' - attribute expected");
    }
    std::string value;
    if (!Xml::TryGetAttribute(element, name, value)) {
        DataDefinitionHalt(std::string("No value for '") + name + "' given, non-optional");
    }
    return value;
}

}  // namespace

FlashSource::Ptr FlashSource::create(const Xml::Element* element) {
    Ptr source(new FlashSource());
    source->_file = ReadRequiredSourceAttribute(element, "file");
    source->_path = ReadRequiredSourceAttribute(element, "path");
    return source;
}

FlashSourcesScheme::Ptr FlashSourcesScheme::create(const Xml::Element* element) {
    Ptr scheme(new FlashSourcesScheme());
    if (element->first_attribute("source") != nullptr) {
        DataDefinitionHalt("Unexpected attribute 'source' - list expected");
    }
    for (const Xml::Element* child = element->first_node("source"); child != nullptr;
         child = child->next_sibling("source")) {
        scheme->_sources.push_back(FlashSource::create(child));
    }
    return scheme;
}

FlashSource::Ptr FlashSourcesScheme::getSource(int index) const {
    Assert(index >= 0 && index < getCount());
    if (index < 0 || index >= getCount()) {
        return nullptr;
    }
    return _sources[index];
}

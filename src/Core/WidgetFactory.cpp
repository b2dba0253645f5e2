// The widget-type map.
#include "Core/WidgetFactory.h"

#include <map>

#include "Utils/Checks.h"

namespace {

typedef std::map<std::string, WidgetCreator> CreatorMap;

CreatorMap& Creators() {
    static CreatorMap creators;
    return creators;
}

}  // namespace

bool WidgetFactory::Register(const std::string& type, WidgetCreator creator) {
    Assert(creator != NULL);
    if (!creator) {
        return false;
    }
    return Creators().emplace(type, creator).second;
}

WidgetCreator WidgetFactory::Find(const std::string& type) {
    const CreatorMap::const_iterator it = Creators().find(type);
    return it == Creators().end() ? NULL : it->second;
}

GUI::Widget* WidgetFactory::Create(rapidxml::xml_node<char>* element) {
    Assert(element != NULL);
    if (!element) {
        return NULL;
    }
    const WidgetCreator creator = Find(std::string(element->name(), element->name_size()));
    if (!creator) {
        Assert(false);
        return NULL;
    }
    return creator(element);
}

bool RegisterWidgetType(const std::string& type, WidgetCreator creator) {
    return WidgetFactory::Register(type, creator);
}

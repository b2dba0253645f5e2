// The widget-type map.
#include "Core/WidgetFactory.h"

#include "Utils/Checks.h"

WidgetFactory& WidgetFactory::Instance() {
    static WidgetFactory factory;
    return factory;
}

bool WidgetFactory::Register(const std::string& type, WidgetCreator creator) {
    Assert(creator != NULL);
    if (!creator) {
        return false;
    }
    return _creators.emplace(type, creator).second;
}

WidgetCreator WidgetFactory::Find(const std::string& type) const {
    const std::map<std::string, WidgetCreator>::const_iterator it = _creators.find(type);
    return it == _creators.end() ? NULL : it->second;
}

GUI::Widget* WidgetFactory::Create(rapidxml::xml_node<char>* element) const {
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
    return WidgetFactory::Instance().Register(type, creator);
}

// The widget-type factory: widget element names of layer descriptions mapped to the
// creators that build those widgets from their XML elements. The application
// registers the stock types at start-up, then the game its own; layers look the
// names up while they load.
//
// Filled at start-up and read afterwards, on the main thread; no lock.
// Depends on the checks and rapidxml; widgets are only declared here.
#pragma once

#include <map>
#include <string>

#include <rapidxml/rapidxml.hpp>

namespace GUI {
class Widget;
}

// Builds a new widget from its element (reference count 0: the caller takes it).
typedef GUI::Widget* (*WidgetCreator)(rapidxml::xml_node<char>* element);

class WidgetFactory {
public:
    // The engine's factory.
    static WidgetFactory& Instance();

    // Files the creator under the type name (exact case) when the name has none
    // yet and answers true; a name already taken keeps its first creator and the
    // answer is false.
    bool Register(const std::string& type, WidgetCreator creator);
    // The creator filed under exactly that name, or null.
    WidgetCreator Find(const std::string& type) const;
    // The widget that the creator of the element's name builds from the element.
    // A name without a creator fails the check "false" and gives null.
    GUI::Widget* Create(rapidxml::xml_node<char>* element) const;

private:
    std::map<std::string, WidgetCreator> _creators;
};

// Registers in the engine's factory; the entry the game's delegate uses for its
// own types.
bool RegisterWidgetType(const std::string& type, WidgetCreator creator);

// Registers the engine's stock widget types in the engine's factory, in their
// fixed order ("Panel", "Text", "SolidRect", "ProgressBar", "StretchBoxPanel", ...).
// Start-up calls it through Core::ApplicationBase::RegisterTypes, before the
// game's delegate registers its own types; names already taken keep their creators.
void RegisterStockWidgetTypes();

// Registers "VideoWidget", the video widget type, in the engine's factory. Start-up
// calls it through Core::Application::RegisterTypes, right after the stock types.
void RegisterVideoWidgetType();

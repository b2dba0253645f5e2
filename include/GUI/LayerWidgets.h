// Finding a widget of a loaded layer by the layer's name and the widget's name,
// for widgets that act on other widgets of their layer (a list's scroll buttons)
// or stand in for a widget of another layer (the delegate widget).
//
// Widgets include nothing of layers or of the layer registry, so the registry
// installs the finder (Core::GUIManager does so while it lives). Main thread only.
// Depends on Widget.
#pragma once

#include <string>

// Only named here: widgets tell a found layer from a missing one, nothing more.
class Layer;

namespace GUI {

class Widget;

// What a look-up found: the loaded layer of that name (null when there is none)
// and its widget of that name (null when the layer or the widget is missing).
struct LayerWidgetLookup {
    Layer* layer = nullptr;
    Widget* widget = nullptr;
};

using LayerWidgetFinder = LayerWidgetLookup (*)(const std::string& layerName,
                                                const std::string& widgetName);

// Installs the finder (null removes it).
void SetLayerWidgetFinder(LayerWidgetFinder finder);

// The layer and widget found by the installed finder (which reports a missing
// layer); both null when no finder is installed.
LayerWidgetLookup LookUpLayerWidget(const std::string& layerName, const std::string& widgetName);

// The widget of that name in the loaded layer of that name; null when either is
// missing (the finder reports a missing layer) or no finder is installed.
Widget* FindLayerWidget(const std::string& layerName, const std::string& widgetName);

}  // namespace GUI

// Finding a widget of a loaded layer by the layer's name and the widget's name,
// for widgets that act on other widgets of their layer (a list's scroll buttons).
//
// Widgets include nothing of layers or of the layer registry, so the registry
// installs the finder (Core::GUIManager does so while it lives). Main thread only.
// Depends on Widget.
#pragma once

#include <string>

namespace GUI {

class Widget;

using LayerWidgetFinder = Widget* (*)(const std::string& layerName, const std::string& widgetName);

// Installs the finder (null removes it).
void SetLayerWidgetFinder(LayerWidgetFinder finder);

// The widget of that name in the loaded layer of that name; null when either is
// missing (the finder reports a missing layer) or no finder is installed.
Widget* FindLayerWidget(const std::string& layerName, const std::string& widgetName);

}  // namespace GUI

// The installed finder of layer widgets.
#include "GUI/LayerWidgets.h"

namespace GUI {

namespace {

// Empty until SetLayerWidgetFinder is called; lookups before then give a default
// LayerWidgetLookup.
LayerWidgetFinder installedLayerWidgetFinder = nullptr;

}  // namespace

void SetLayerWidgetFinder(LayerWidgetFinder finder) {
    installedLayerWidgetFinder = finder;
}

// Setting the finder back to nullptr makes every later lookup give the default result again.
LayerWidgetLookup LookUpLayerWidget(const std::string& layerName, const std::string& widgetName) {
    return installedLayerWidgetFinder != nullptr ? installedLayerWidgetFinder(layerName, widgetName)
                                                 : LayerWidgetLookup();
}

// Only the widget is kept, so a missing layer and a missing widget look the same here.
Widget* FindLayerWidget(const std::string& layerName, const std::string& widgetName) {
    return LookUpLayerWidget(layerName, widgetName).widget;
}

}  // namespace GUI

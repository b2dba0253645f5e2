// The GUI manager: reading layer-list files and looking layers up by name.
#include "Core/GUIManager.h"

#include <mutex>

#include "Core/ApplicationServices.h"
#include "Core/Log.h"
#include "Core/Script.h"
#include "File/FileMethods.h"
#include "GUI/LayerWidgets.h"
#include "Layer/Layer.h"
#include "Utils/Xml.h"

namespace Core {

namespace {

// The widgets' way to their layer's other widgets.
GUI::LayerWidgetLookup FindWidgetOfRegisteredLayer(const std::string& layerName,
                                                   const std::string& widgetName) {
    GUI::LayerWidgetLookup found;
    found.layer = GUIManager::Instance().getLayer(layerName);
    if (found.layer != nullptr) {
        found.widget = found.layer->getWidget(widgetName);
    }
    return found;
}

}  // namespace

GUIManager::GUIManager() {
    GUI::SetLayerWidgetFinder(&FindWidgetOfRegisteredLayer);
}

GUIManager::~GUIManager() {
    GUI::SetLayerWidgetFinder(nullptr);
    UnloadAll();
}

GUIManager& GUIManager::Instance() {
    static GUIManager instance;
    return instance;
}

void GUIManager::LoadLayers(const std::string& path) {
    WriteMessage("Loading " + path);
    // A missing file throws "File not found: " and a malformed one the parser's error,
    // out to the caller, before anything of the file is registered.
    Xml::Document doc;
    File::ReadXml(path, doc, Xml::OnMalformed::Rethrow(), false, true);
    rapidxml::xml_node<char>* root = doc.Root();
    if (!root) {
        return;
    }

    // Every script of the list runs before its first layer is built, wherever the
    // "include" stands.
    for (rapidxml::xml_node<char>* elem = root->first_node("include"); elem;
         elem = elem->next_sibling("include")) {
        const std::string file(elem->value(), elem->value_size());
        if (file.empty()) {
            continue;
        }
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        Include(file);
    }

    for (rapidxml::xml_node<char>* elem = root->first_node("Layer"); elem;
         elem = elem->next_sibling("Layer")) {
        boost::intrusive_ptr<Layer> layer(new Layer(elem));
        const bool alternative = layer->IsAlternative();
        LayerMap& target = alternative ? alternativeLayers : layers;
        if (!target.insert(std::make_pair(layer->name, layer)).second) {
            WriteError((alternative ? "Alternative layer " : "Layer ") + layer->name +
                       " is already loaded!");
        }
        // A duplicate is released here; being a different layer from the one filed
        // under its name, it takes only itself off the screen.
        layer.reset();
        LoadingStep();
    }
}

Layer* GUIManager::getLayer(const std::string& name) {
    LayerMap::const_iterator it = layers.find(name);
    if (it == layers.end()) {
        WriteError("Layer " + name + " not found!");
        return nullptr;
    }
    return it->second.get();
}

Layer* GUIManager::getLayerAlt(const std::string& name, bool useAlternative) {
    if (useAlternative) {
        LayerMap::const_iterator it = alternativeLayers.find(name);
        if (it != alternativeLayers.end()) {
            return it->second.get();
        }
    }
    return getLayer(name);
}

bool GUIManager::isLayerLoaded(const std::string& name) const {
    return layers.count(name) != 0;
}

void GUIManager::UnloadAll() {
    // Moved out first: a dying layer may reach back into the registry.
    LayerMap main;
    main.swap(layers);
    main.clear();
    LayerMap alternative;
    alternative.swap(alternativeLayers);
    alternative.clear();
}

}  // namespace Core

// The GUI manager: the registry of every loaded layer by name. Scripts load
// layer-list files into it (Lua files named by "include" elements run first, then
// every "Layer" element becomes a layer); the screen, widgets and scripts find
// layers here. It owns the layers: a layer lives as long as the registry holds it.
// Layers marked "alternative" are kept apart and found only on request.
//
// Main thread only; no lock. Depends on Layer, the file helpers and the locale,
// rapidxml, Script (Include), the log and the application services (the loading
// step).
#pragma once

#include <map>
#include <string>

#include <boost/intrusive_ptr.hpp>

class Layer;

namespace Core {

class GUIManager {
public:
    GUIManager();
    ~GUIManager();
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // The engine's GUI manager.
    static GUIManager& Instance();

    // Reads a layer-list file, its localised copy when there is one. A missing file
    // or malformed XML throws and registers nothing.
    void LoadLayers(const std::string& path);
    // The main layer of that name; logs "Layer <name> not found!" and gives null.
    Layer* getLayer(const std::string& name);
    // The alternative layer of that name when asked for and there is one, else as
    // getLayer.
    Layer* getLayerAlt(const std::string& name, bool useAlternative);
    // Whether a main layer of that name is loaded.
    bool isLayerLoaded(const std::string& name) const;
    // Releases every layer (main ones first).
    void UnloadAll();

private:
    typedef std::map<std::string, boost::intrusive_ptr<Layer>> LayerMap;

    LayerMap layers;
    LayerMap alternativeLayers;
};

}  // namespace Core

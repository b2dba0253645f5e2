// Layer handlers: connecting to layers' message signals and disconnecting.
// Depends on Layer and the checks.
#include "Layer/LayerHandler.h"

#include "Layer/Layer.h"
#include "Utils/Checks.h"

LayerHandler::~LayerHandler() {
    DisconnectAll();
}

void LayerHandler::Connect(Layer* layer) {
    Assert(!!layer);
    if (!layer) {
        return;
    }
    // An entry whose connection is gone belongs to a destroyed layer; a new layer
    // may since have been built at the same address and must be connectable.
    Connections::iterator found = _connections.find(layer);
    if (found != _connections.end() && !found->second.connected()) {
        _connections.erase(found);
    }
    boost::signals2::connection connection = layer->ConnectHandler(this);
    if (!connection.connected()) {
        return;
    }
    const bool inserted = _connections.insert(std::make_pair(layer, connection)).second;
    Assert2(inserted, "This layer has already been connected to!");
    if (!inserted) {
        connection.disconnect();
    }
}

void LayerHandler::DisconnectAll() {
    for (Connections::value_type& entry : _connections) {
        if (entry.second.connected()) {
            entry.second.disconnect();
        }
    }
    _connections.clear();
}

// LayerHandler: a listener that learns when layers are initialised and
// deinitialised, without being a layer's own message handler.
//
// A handler connects to the message signal of each layer it follows (at most once
// per layer) and gets (layer name, "Init") and (layer name, "Deinit") notices from
// them. Destroying a handler disconnects it; a destroyed layer simply stops sending.
// Main thread only. Depends on Layer (its signal) and Message.
#pragma once

#include <map>

#include <boost/signals2/connection.hpp>

class Layer;
class Message;

class LayerHandler {
public:
    LayerHandler() = default;
    virtual ~LayerHandler();

    LayerHandler(const LayerHandler&) = delete;
    LayerHandler& operator=(const LayerHandler&) = delete;

    // A notice from a connected layer.
    virtual void OnLayerMessage(const Message& message) = 0;

    // Connects to the layer once; a second connection to the same live layer is
    // reported and dropped.
    void Connect(Layer* layer);
    // Disconnects from every layer still connected.
    void DisconnectAll();

private:
    typedef std::map<Layer*, boost::signals2::connection> Connections;
    Connections _connections;
};

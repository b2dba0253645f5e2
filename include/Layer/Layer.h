// Layer: one named sheet of GUI, built from a "Layer" element of a layer-list file.
//
// A layer owns the widgets of its "Controls" sections (made through the widget-type
// factory), draws them inside its own transform (position, rotation and scale about
// a centre, colour), passes input to its root widgets from the last to the first,
// hands routed messages to its handler, and, when it comes onto the screen or
// leaves it, requests or releases its resource groups and tells its handler, its
// listeners (LayerHandler) and its widgets.
//
// Main thread only; the screen calls it under its own lock. Depends on Widget,
// MessageFunc, the resource registry and load manager, the render device and the
// colour stack, textures, the application's frame timer and Boost.Signals2.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include "Core/Message.h"
#include "Core/MessageManager.h"
#include "GUI/Widget.h"
#include "RefCounter.h"
#include "Utils/Color.h"
#include "Utils/IPoint.h"
#include "Utils/Vector3.h"

namespace Render {
class Texture;
}

class LayerHandler;

class Layer : public RefCounter {
public:
    typedef boost::intrusive_ptr<Layer> HardPtr;
    typedef boost::signals2::signal<void(const Message&)> MessageSignal;

    // Bits of `flags`.
    static constexpr int ENABLE_ALL = 0;
    static constexpr int DISABLE_DRAW = 1;
    static constexpr int DISABLE_UPDATE = 2;

    explicit Layer(rapidxml::xml_node<char>* elem);
    ~Layer() override;

    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Comes onto the screen: requests the resource groups, then tells the handler,
    // the listeners and the widgets. Every call does it again.
    void Init();
    // Leaves the screen: tells the handler, the listeners and the widgets, then
    // releases the resource groups.
    void Deinit();

    void Draw(float scaleFactor = 1.0f, float extraAngle = 0.0f);
    void Update(float dt);
    // True when a widget took the press.
    bool MouseDown(const IPoint& point);
    void MouseUp(const IPoint& point);
    void MouseMove(const IPoint& point);
    void MouseWheel(int steps);
    void Deactivate();
    void KeyPress(int code);
    // Reaches every widget, even while input is disabled.
    void MouseCancel();

    // Hands the message to the handler.
    void AcceptMessage(const Message& message);
    // Every widget gets the message.
    void BroadcastMessage(const Message& message);

    GUI::Widget* GetFirstWidget() const;
    GUI::Widget* getWidget(const std::string& widgetName) const;
    bool IsWidgetExists(const std::string& widgetName) const;
    // Rotates and scales about the centre of the named widget.
    void UpdateRotateCenter(const std::string& widgetName);

    void SetAllowDeinit(bool allow) { allowDeinit = allow; }
    bool IsAllowDeinit() const { return allowDeinit; }
    void SetFlags(int value) { flags = value; }
    int GetFlags() const { return flags; }
    bool IsInputTransparent() const { return inputTransparent; }
    bool IsAlternative() const { return alternative; }

    // A screen point in the layer's space; the scale is not undone.
    IPoint ToLayerSpace(const IPoint& point) const;

    // Deferred use and release of every named resource group that exists.
    void UploadResources();
    void ReleaseResources();

    // Adds a slot at the end of the message signal that calls the handler.
    boost::signals2::connection ConnectHandler(LayerHandler* listener);

    // Files a widget: appended to `widgets`, found by name (the first of a name
    // keeps it) and told the layer's name.
    void AddWidget(GUI::Widget* widget);

    const std::vector<GUI::Widget::HardPtr>& GetWidgets() const { return widgets; }
    const std::set<std::string>& GetResourceGroups() const { return resourceGroups; }
    MessageFunc* GetHandler() const { return handler.get(); }
    Render::Texture* GetBackground() const { return background; }

    std::string name;
    boost::intrusive_ptr<MessageFunc> handler;
    bool alternative;
    math::Vector3 position;
    math::Vector3 centerRotation;
    float angleZ;
    float scale;
    Color color;
    bool allowDeinit;
    bool inputDisabled;

private:
    void ReadXml(rapidxml::xml_node<char>* elem);
    void ReadResourceGroups(rapidxml::xml_node<char>* elem);
    void SetHandler(const boost::intrusive_ptr<MessageFunc>& newHandler);
    void LoadControls(rapidxml::xml_node<char>* controls, GUI::Widget* parent);
    // Root widgets: those without a parent widget.
    std::vector<GUI::Widget::HardPtr> RootWidgets() const;

    // Not counted: the resource registry owns textures.
    Render::Texture* background;
    std::map<std::string, GUI::Widget*> widgetsByName;
    std::vector<GUI::Widget::HardPtr> widgets;
    std::set<std::string> resourceGroups;
    bool inputTransparent;
    int flags;
    MessageSignal messageSignal;
};

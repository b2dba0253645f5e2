// Layer: reading the "Layer" element and its widget tree, the lifecycle
// notices, resource-group requests, drawing in the layer's transform and input
// routing. Depends on the widget-type factory, the resource registry, the
// render device, the colour stack, textures, the application services (the frame
// timer) and Layer handlers.
#include "Layer/Layer.h"

#include <cmath>

#include "Core/ApplicationServices.h"
#include "Core/ResourceGroup.h"
#include "Core/ResourceManager.h"
#include "Core/Screen.h"
#include "Core/WidgetFactory.h"
#include "Layer/LayerHandler.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Render/Texture.h"
#include "Utils/Checks.h"
#include "Utils/FPoint.h"
#include "Utils/Str.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"

namespace {

std::string NodeName(const rapidxml::xml_node<char>* node) {
    return std::string(node->name(), node->name_size());
}

std::string NodeText(const rapidxml::xml_node<char>* node) {
    return std::string(node->value(), node->value_size());
}

}  // namespace

// The rotation centre starts at the middle of the device, using integer halves: a width of 1025
// gives 512.
Layer::Layer(rapidxml::xml_node<char>* elem)
    : alternative(false),
      position(0.0f, 0.0f, 0.0f),
      centerRotation(static_cast<float>(Render::device->GetWidth() / 2),
                     static_cast<float>(Render::device->GetHeight() / 2), 0.0f),
      angleZ(0.0f),
      scale(1.0f),
      allowDeinit(true),
      inputDisabled(false),
      background(NULL),
      inputTransparent(false),
      flags(ENABLE_ALL) {
    ReadXml(elem);
}

Layer::~Layer() {
    // Off the screen without being deinitialised; only this layer goes, not another
    // loaded under the same name.
    allowDeinit = false;
    if (Core::ScreenImpl* screen = Core::ScreenImpl::Existing()) {
        screen->ForgetLayer(this);
    }
    // The handler may outlive the layer (Lua or a caller may hold it).
    if (handler && handler->GetLayer() == this) {
        handler->SetLayer(NULL);
    }
}

// Attributes are read first, then child elements in document order. A second Handler or Script
// element replaces the first one's handler.
void Layer::ReadXml(rapidxml::xml_node<char>* elem) {
    if (elem == NULL) {
        Assert(elem != NULL);
        return;
    }
    Assert(elem->first_attribute("name"));
    Xml::TryGetAttribute(elem, "name", name);

    std::string text;
    if (Xml::TryGetAttribute(elem, "background", text)) {
        background = ResourceManager::Instance().Get<Render::Texture>(text);
    }
    if (Xml::TryGetAttribute(elem, "alternative", text)) {
        alternative = utils::ParseBool(text.c_str());
    }
    if (Xml::TryGetAttribute(elem, "angle", text)) {
        angleZ = utils::ParseFloat(text.c_str());
    }
    inputTransparent = Xml::GetBoolAttributeOr(elem, "inputTransparent", false);

    // Text and comment nodes between elements are skipped; any other unknown element name trips
    // the assertion and is ignored.
    for (rapidxml::xml_node<char>* childElement = elem->first_node(); childElement != NULL;
         childElement = childElement->next_sibling()) {
        if (childElement->type() != rapidxml::node_element) {
            continue;
        }
        const std::string childName = NodeName(childElement);
        if (childName == "position") {
            const FPoint p = Xml::ReadFPoint(childElement);
            position = math::Vector3(p.x, p.y, 0.0f);
        } else if (childName == "Resource") {
            ReadResourceGroups(childElement);
        } else if (childName == "Controls") {
            LoadControls(childElement, NULL);
        } else if (childName == "Handler" || childName == "Script") {
            Assert(childElement->first_node());
            if (!childElement->first_node()) {
                continue;
            }
            if (childName == "Handler") {
                SetHandler(MessageFunc::Create());
            } else {
                SetHandler(new LuaHandlerFunc(NodeText(childElement)));
            }
        } else {
            Assert(false);
        }
    }
}

// The old handler is detached only if it still points at this layer, so a handler since moved to
// another layer keeps that link.
void Layer::SetHandler(const boost::intrusive_ptr<MessageFunc>& newHandler) {
    if (handler && handler->GetLayer() == this) {
        handler->SetLayer(NULL);
    }
    handler = newHandler;
    if (handler) {
        handler->SetLayer(this);
    }
}

void Layer::ReadResourceGroups(rapidxml::xml_node<char>* elem) {
    // Reading starts at the first "group" child and goes on through every element sibling after
    // it, whatever its name. Each element's text is split into names, and duplicates and empty
    // names are dropped.
    rapidxml::xml_node<char>* group = elem->first_node("group", 0, true);
    for (rapidxml::xml_node<char>* node = group; node != NULL; node = node->next_sibling()) {
        if (node->type() != rapidxml::node_element) {
            continue;
        }
        const std::set<std::string> names = Str::SplitToSet(NodeText(node));
        for (const std::string& groupName : names) {
            if (!groupName.empty()) {
                resourceGroups.insert(groupName);
            }
        }
    }
}

// Every widget is registered with the layer, and nested ones are also attached to their parent, so
// the layer's list holds the whole tree in depth-first load order.
void Layer::LoadControls(rapidxml::xml_node<char>* controls, GUI::Widget* parent) {
    for (rapidxml::xml_node<char>* elem = controls->first_node(); elem != NULL;
         elem = elem->next_sibling()) {
        if (elem->type() != rapidxml::node_element) {
            continue;
        }
        GUI::Widget::HardPtr widget(WidgetFactory::Instance().Create(elem));
        Assert(widget != NULL);
        if (!widget) {
            continue;
        }
        if (parent) {
            parent->AddChild(widget.get());
        }
        AddWidget(widget.get());
        // Only the first nested Controls element of each widget is read.
        rapidxml::xml_node<char>* nested = elem->first_node("Controls", 0, true);
        if (nested) {
            LoadControls(nested, widget.get());
        }
    }
}

// When two widgets share a name, the first keeps the name lookup; the later one is still drawn and
// updated through the list.
void Layer::AddWidget(GUI::Widget* widget) {
    Assert(widget != NULL);
    if (!widget) {
        return;
    }
    widgets.push_back(GUI::Widget::HardPtr(widget));
    if (!widget->name.empty()) {
        const bool wasInserted = widgetsByName.insert(std::make_pair(widget->name, widget)).second;
        Assert(wasInserted);
    }
    widget->SetLayerName(name);
}

// Roots come back in load order, so drawing paints later roots over earlier ones, while input
// walks them backwards to reach the topmost first.
std::vector<GUI::Widget::HardPtr> Layer::RootWidgets() const {
    std::vector<GUI::Widget::HardPtr> roots;
    roots.reserve(widgets.size());
    for (const GUI::Widget::HardPtr& widget : widgets) {
        if (widget->GetParent() == NULL) {
            roots.push_back(widget);
        }
    }
    return roots;
}

// The frame timer is paused only while the resource groups are requested. The handler then hears
// Init before signal listeners and widgets do.
void Layer::Init() {
    {
        Core::FrameTimerPause pause;
        UploadResources();
    }
    if (handler) {
        // The local reference keeps the handler alive even if the call replaces it through
        // SetHandler.
        const boost::intrusive_ptr<MessageFunc> current(handler);
        current->Call(Message("Layer", "Init"));
    }
    messageSignal(Message(name, "Init"));
    BroadcastMessage(Message("Layer", "LayerInit"));
}

// Notices go out in the reverse order of Init's resource step: every listener hears Deinit while
// the groups are still in use.
void Layer::Deinit() {
    if (handler) {
        const boost::intrusive_ptr<MessageFunc> current(handler);
        current->Call(Message("Layer", "Deinit"));
    }
    messageSignal(Message(name, "Deinit"));
    BroadcastMessage(Message("Layer", "LayerDeinit"));
    Core::FrameTimerPause pause;
    ReleaseResources();
}

// Groups missing from the registry are skipped silently; ReleaseResources skips the same names, so
// BeginUse and EndUse stay paired.
void Layer::UploadResources() {
    for (const std::string& groupName : resourceGroups) {
        ResourceGroup* group = ResourceManager::Instance().Find<ResourceGroup>(groupName);
        if (group) {
            group->BeginUse(ResourceLoadMode::Deferred);
        }
    }
}

void Layer::ReleaseResources() {
    for (const std::string& groupName : resourceGroups) {
        ResourceGroup* group = ResourceManager::Instance().Find<ResourceGroup>(groupName);
        if (group) {
            group->EndUse(ResourceLoadMode::Deferred);
        }
    }
}

// The matrix steps rotate and scale about centerRotation and then shift by position. For example,
// scale 2 with scaleFactor 0.5 draws at size 1.
void Layer::Draw(float scaleFactor, float extraAngle) {
    if (flags & DISABLE_DRAW) {
        return;
    }
    Render::RenderDeviceInterface* device = Render::device;
    device->SetMatrixMode(MatrixMode::ModelView);
    device->PushMatrix();
    device->Translate(centerRotation);
    device->Rotate(math::Vector3(0.0f, 0.0f, 1.0f), angleZ + extraAngle);
    const float s = scale * scaleFactor;
    device->Scale(s, s, s);
    device->Translate(-centerRotation);
    device->Translate(position);
    {
        Render::ColorScope colorScope(color);
        if (background) {
            background->Draw(IPoint(0, 0));
        }
        for (const GUI::Widget::HardPtr& widget : RootWidgets()) {
            widget->DrawTree();
        }
    }
    // The mode is set again because drawing the widgets may have switched it before the pop.
    device->SetMatrixMode(MatrixMode::ModelView);
    device->PopMatrix();
}

void Layer::Update(float dt) {
    if (flags & DISABLE_UPDATE) {
        return;
    }
    for (const GUI::Widget::HardPtr& widget : RootWidgets()) {
        widget->UpdateTree(dt);
    }
}

// The rotation is undone by rotating through minus angleZ, converted from degrees. With angle 0
// and position (20, 10), the point (100, 50) maps to (80, 40).
IPoint Layer::ToLayerSpace(const IPoint& point) const {
    math::Vector3 v =
        math::Vector3(static_cast<float>(point.x), static_cast<float>(point.y), 0.0f) -
        centerRotation;
    math::RotateZ(v, angleZ / -180.0f * static_cast<float>(M_PI));
    v += centerRotation - position;
    return FPoint(v.x, v.y).Rounded();
}

// Roots are tried topmost first, and the first one that takes the press stops the search.
bool Layer::MouseDown(const IPoint& point) {
    if (inputDisabled) {
        return false;
    }
    const IPoint q = ToLayerSpace(point);
    const std::vector<GUI::Widget::HardPtr> roots = RootWidgets();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        if ((*it)->MouseDownTree(q)) {
            return true;
        }
    }
    return false;
}

void Layer::MouseUp(const IPoint& point) {
    if (inputDisabled) {
        return;
    }
    const IPoint q = ToLayerSpace(point);
    const std::vector<GUI::Widget::HardPtr> roots = RootWidgets();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        (*it)->MouseUpTree(q);
    }
}

void Layer::MouseMove(const IPoint& point) {
    if (inputDisabled) {
        return;
    }
    const IPoint q = ToLayerSpace(point);
    const std::vector<GUI::Widget::HardPtr> roots = RootWidgets();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        (*it)->MouseMoveTree(q);
    }
}

void Layer::MouseWheel(int steps) {
    if (inputDisabled) {
        return;
    }
    const std::vector<GUI::Widget::HardPtr> roots = RootWidgets();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        (*it)->MouseWheelTree(steps);
    }
}

void Layer::Deactivate() {
    if (inputDisabled) {
        return;
    }
    const std::vector<GUI::Widget::HardPtr> roots = RootWidgets();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        (*it)->DeactivateTree();
    }
}

// A key reaches every widget, roots and children alike, as a KeyPress message whose second field
// is the code as text.
void Layer::KeyPress(int code) {
    if (inputDisabled) {
        return;
    }
    BroadcastMessage(Message("KeyPress", utils::ToString<int>(code)));
}

// Unlike the other input calls, this one ignores inputDisabled and reaches every widget, not just
// the roots.
void Layer::MouseCancel() {
    const std::vector<GUI::Widget::HardPtr> all(widgets);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        (*it)->MouseCancel();
    }
}

void Layer::AcceptMessage(const Message& message) {
    if (handler) {
        const boost::intrusive_ptr<MessageFunc> current(handler);
        current->Call(message);
    }
}

// Every widget gets the message in load order, parents before their children.
void Layer::BroadcastMessage(const Message& message) {
    // A copy: a widget's handler may add widgets to the layer.
    const std::vector<GUI::Widget::HardPtr> all(widgets);
    for (const GUI::Widget::HardPtr& widget : all) {
        widget->AcceptMessage(message);
    }
}

GUI::Widget* Layer::GetFirstWidget() const {
    if (widgets.empty()) {
        Assert(false);
        return NULL;
    }
    return widgets.front().get();
}

GUI::Widget* Layer::getWidget(const std::string& widgetName) const {
    std::map<std::string, GUI::Widget*>::const_iterator it = widgetsByName.find(widgetName);
    return it == widgetsByName.end() ? NULL : it->second;
}

bool Layer::IsWidgetExists(const std::string& widgetName) const {
    return widgetsByName.count(widgetName) != 0;
}

// Only the centre changes; the layer's angle and scale then apply about the widget's centre at the
// time of this call.
void Layer::UpdateRotateCenter(const std::string& widgetName) {
    GUI::Widget* widget = getWidget(widgetName);
    Assert(widget != NULL);
    if (!widget) {
        return;
    }
    const IPoint c = widget->GetCenterPosition();
    centerRotation = math::Vector3(static_cast<float>(c.x), static_cast<float>(c.y), 0.0f);
}

// The lambda holds the raw listener pointer, so the listener must disconnect before it is
// destroyed.
boost::signals2::connection Layer::ConnectHandler(LayerHandler* listener) {
    if (!listener) {
        // Named as the listener is named on the handler's side.
        ReportError("Assersion failed", "!!handler", __FILE__, __LINE__);
        return boost::signals2::connection();
    }
    return messageSignal.connect(
        [listener](const Message& message) { listener->OnLayerMessage(message); });
}

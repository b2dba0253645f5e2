// GUI::DelegateWidget: the stock widget "DelegateWidget". A stand-in that hands its
// drawing and pointer events, as messages, to another widget named by layer
// ("layer") and widget name ("widget"). Each kind of event is passed on only when
// its attribute ("Draw", "MouseDown", "MouseUp", "MouseMove", "MouseWheel") allows
// it, and only while the screen is not locked. The messages' publishers are the
// "messagePrefix" followed by the event name, so that one target can serve several
// delegates. A press is asked of the target with QueryState, whose answer "true"
// or "false" decides whether the press is taken.
//
// The target is looked up at the first event, so its layer may be loaded after
// the delegate's; once found it is held counted (unless it is the delegate itself,
// which is then looked up at each event). While the layer or the widget is
// missing, each event reports that, does nothing else and the next event looks
// again.
//
// Main thread only. Depends on Widget and Message here; the source finds the target
// through the layer-widget finder (GUI/LayerWidgets.h) and reads the screen's lock.
#pragma once

#include <string>

#include <rapidxml/rapidxml.hpp>

#include "GUI/Widget.h"

namespace GUI {

class DelegateWidget : public Widget {
public:
    // Reads the base element, the required "layer", "widget" and "messagePrefix"
    // and the five forwarding flags (default false).
    DelegateWidget(const std::string& name, rapidxml::xml_node<char>* elem);
    ~DelegateWidget() override;

    bool MouseDown(const IPoint& point) override;
    void MouseUp(const IPoint& point) override;
    void MouseMove(const IPoint& point) override;
    void MouseWheel(int steps) override;
    void Draw() override;

    // The target, looked up when none is held yet; null (reported) while its layer
    // or the widget is missing.
    Widget* GetDelegate();

    // The target's layer: the delegate's own setting, unrelated to the layer that
    // owns the delegate (GetLayerName).
    const std::string& GetTargetLayerName() const { return _targetLayerName; }
    const std::string& GetWidgetName() const { return _widgetName; }
    const std::string& GetMessagePrefix() const { return _messagePrefix; }

private:
    // The target when the screen is unlocked and the event's flag is set.
    Widget* ForwardingTarget(bool forward);
    void Forward(bool forward, const std::string& event, int param = 0);

    std::string _targetLayerName;
    std::string _widgetName;
    std::string _messagePrefix;
    bool _forwardDraw;
    bool _forwardMouseDown;
    bool _forwardMouseUp;
    bool _forwardMouseMove;
    bool _forwardMouseWheel;
    // Counted, so that a target taken out of its layer is never used after it dies.
    HardPtr _cachedWidget;
};

}  // namespace GUI

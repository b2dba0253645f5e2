// The delegate widget: its element, finding the target, and forwarding events to
// it while the screen is unlocked.
#include "GUI/DelegateWidget.h"

#include "Core/Screen.h"
#include "GUI/LayerWidgets.h"
#include "Utils/Checks.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"

namespace GUI {

// With no element the widget keeps empty layer, widget and prefix names and every forwarding flag
// false, so it forwards nothing.
DelegateWidget::DelegateWidget(const std::string& name, rapidxml::xml_node<char>* elem)
    : Widget(name, elem),
      _forwardDraw(false),
      _forwardMouseDown(false),
      _forwardMouseUp(false),
      _forwardMouseMove(false),
      _forwardMouseWheel(false) {
    if (elem == NULL) {
        return;
    }
    // Missing attributes are reported by the required reads and stay empty.
    _targetLayerName = Xml::GetStringAttribute(elem, "layer");
    _widgetName = Xml::GetStringAttribute(elem, "widget");
    _messagePrefix = Xml::GetStringAttribute(elem, "messagePrefix");
    // Each attribute carries the name of the event it enables and defaults to false when absent,
    // so an element with only MouseUp="true" forwards releases and nothing else.
    _forwardDraw = Xml::GetBoolAttributeOr(elem, "Draw", false);
    _forwardMouseDown = Xml::GetBoolAttributeOr(elem, "MouseDown", false);
    _forwardMouseUp = Xml::GetBoolAttributeOr(elem, "MouseUp", false);
    _forwardMouseMove = Xml::GetBoolAttributeOr(elem, "MouseMove", false);
    _forwardMouseWheel = Xml::GetBoolAttributeOr(elem, "MouseWheel", false);
}

// The counted reference to the target is released here, before the base members are destroyed.
DelegateWidget::~DelegateWidget() {
    _cachedWidget.reset();
    _targetLayerName.clear();
    _widgetName.clear();
    _messagePrefix.clear();
    DestroyMembers();
}

// The lookup runs only while nothing is cached; once a target is cached, later calls return it
// without asking the finder again.
Widget* DelegateWidget::GetDelegate() {
    if (!_cachedWidget) {
        const LayerWidgetLookup lookup = LookUpLayerWidget(_targetLayerName, _widgetName);
        Layer* layer = lookup.layer;
        Assert(layer != NULL);
        if (!layer) {
            return NULL;
        }
        Widget* found = lookup.widget;
        if (found == this) {
            // Aimed at itself: a counted reference would keep it alive for ever.
            return found;
        }
        // If the lookup found no widget, the cache stays empty and the next event repeats the
        // lookup.
        _cachedWidget = found;
        Assert(_cachedWidget != NULL);
    }
    return _cachedWidget.get();
}

Widget* DelegateWidget::ForwardingTarget(bool forward) {
    // The lock is checked on every event, so forwarding resumes as soon as the screen unlocks.
    if (!forward || Core::ScreenImpl::Instance().isLocked()) {
        return NULL;
    }
    return GetDelegate();
}

void DelegateWidget::Forward(bool forward, const std::string& event, int param) {
    Widget* target = ForwardingTarget(forward);
    if (target) {
        // The message name is the prefix followed by the event, e.g. prefix "menu" with MouseUp
        // gives "menuMouseUp"; param travels with it (the wheel steps for MouseWheel).
        target->AcceptMessage(Message(_messagePrefix + event, param));
    }
}

bool DelegateWidget::MouseDown(const IPoint&) {
    Widget* target = ForwardingTarget(_forwardMouseDown);
    if (!target) {
        return false;
    }
    // A press is asked, not sent, so the target decides whether it is taken: the answer's
    // publisher is parsed strictly as a bool. The pressed point is not passed on.
    const Message answer = target->QueryState(Message(_messagePrefix + "MouseDown"));
    return utils::ParseBoolStrict(answer.getPublisher().c_str());
}

void DelegateWidget::MouseUp(const IPoint&) {
    Forward(_forwardMouseUp, "MouseUp");
}

void DelegateWidget::MouseMove(const IPoint&) {
    Forward(_forwardMouseMove, "MouseMove");
}

void DelegateWidget::MouseWheel(int steps) {
    Forward(_forwardMouseWheel, "MouseWheel", steps);
}

// Drawing becomes a message to the target; the target's own Draw is not called.
void DelegateWidget::Draw() {
    Forward(_forwardDraw, "Draw");
}

}  // namespace GUI

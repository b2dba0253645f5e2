// The text list: its element, the messages and queries, the scroll and glow
// controllers, picking a line and drawing.
#include "GUI/TextList.h"

#include <algorithm>

#include "Core/ControllerManager.h"
#include "Core/Log.h"
#include "GUI/GeometryAttributes.h"
#include "GUI/LayerWidgets.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Utils/Xml.h"

namespace GUI {

namespace {

// Default distance between lines and default count of visible lines; the "step" and "numOfItems"
// attributes override them.
constexpr int kTextListDefaultStep = 52;
constexpr int kTextListDefaultNumOfItems = 3;
// Seconds a one-line scroll takes.
constexpr float kTextListScrollDuration = 0.2f;
// Glow phase units per second: a phase of 1 lasts about 0.71 s, so each brightening or dimming
// takes that long.
constexpr float kGlowPhaseSpeed = 1.4f;

// The text of an element: the value of its first child node; false without one.
bool TextListNodeText(rapidxml::xml_node<char>* elem, std::string& text) {
    rapidxml::xml_node<char>* first = elem->first_node();
    if (first == NULL) {
        return false;
    }
    text.assign(first->value(), first->value_size());
    return true;
}

}  // namespace

// Starts rising from alpha 0.
ActiveTextListItemController::ActiveTextListItemController()
    : IController("ActiveTextListItemController"), _alpha(0), _rising(true), _phase(0.0f) {}

void ActiveTextListItemController::Update(float dt) {
    _phase += dt * kGlowPhaseSpeed;
    // Each time the phase wraps, the direction flips, so alpha climbs to 255 and then falls back
    // to 0.
    if (_phase >= 1.0f) {
        _rising = !_rising;
        _phase -= 1.0f;
    }
    float v;
    // The curve eases in up to 0.3, runs straight to 0.7 and eases out to 1. The pieces meet: both
    // sides give about 0.214 at 0.3 and about 0.786 at 0.7, and the curve reaches 1 at phase 1.
    if (_phase < 0.3f) {
        v = _phase * _phase * 2.3809521f;
    } else if (_phase <= 0.7f) {
        v = (2.0f * _phase - 0.3f) * 0.71428567f;
    } else {
        v = 1.0f - (1.0f - _phase) * (1.0f - _phase) * 2.3809521f;
    }
    if (_rising) {
        _alpha = v <= 0.0f ? 0 : v >= 1.0f ? 255 : static_cast<int>(v * 255.0f);
    } else {
        _alpha = v <= 0.0f ? 255 : v >= 1.0f ? 0 : 255 - static_cast<int>(v * 255.0f);
    }
}

TextList::ScrollTextController::ScrollTextController(TextList* list, bool down, float duration)
    : IController("ScrollTextController"),
      _list(list),
      _down(down ? 1 : 0),
      _duration(duration),
      _time(0.0f) {
    // AcceptMessage refuses a new scroll while this flag is set.
    _list->_scrolling = true;
}

void TextList::ScrollTextController::Update(float dt) {
    if (!_list) {
        return;
    }
    // The offset grows from 0 to one step; for example, step 52, duration 0.2 and time 0.1 give
    // 26.
    int offset = static_cast<int>(_time / _duration * static_cast<float>(_list->_step));
    // Draw reads the direction from the sign of the offset, so the first frame (time 0) must not
    // give 0.
    if (offset == 0) {
        offset = 1;
    }
    _list->_scrollOffset = _down ? offset : -offset;
    // Cross-fade weight, from 0 to 255, for the line leaving and the line entering.
    _list->_fadeAlpha = static_cast<int>(_time / _duration * 255.0f);
    // Advanced after use, so the first frame draws at time 0.
    _time += dt;
}

bool TextList::ScrollTextController::IsFinished() {
    if (!_list) {
        return true;
    }
    if (_time < _duration) {
        return false;
    }
    // At the end the scroll is committed: the offset goes back to 0 and the window moves one line.
    TextList& list = *_list;
    list._scrollOffset = 0;
    if (_down) {
        list._topIndex += 1;
        // Moving the window down one line while lowering the current line keeps the same item
        // selected.
        list._currentIndex -= 1;
    } else if (list._topIndex > 0) {
        // A list cleared while it scrolled up has no line above its first.
        list._topIndex -= 1;
    }
    list._scrolling = false;
    list.UpdateButtons();
    // With the list dropped, later calls return true at once and Update does nothing.
    _list.reset();
    return true;
}

TextList::TextList(const std::string& name, rapidxml::xml_node<char>* elem)
    : Widget(name, elem),
      _activeFont("ButtonActive"),
      _normalFont("ButtonNormal"),
      _step(kTextListDefaultStep),
      _numOfItems(kTextListDefaultNumOfItems),
      _topIndex(0),
      _scrollOffset(0),
      _fadeAlpha(0),
      _currentIndex(0),
      _scrolling(false) {
    _freeze = true;
    if (elem != NULL) {
        ReadXml(elem);
    }
}

TextList::~TextList() {
    _items.clear();
    _activeFont.clear();
    _normalFont.clear();
    _scrollUpButton.clear();
    _scrollDownButton.clear();
    DestroyMembers();
}

void TextList::ReadXml(rapidxml::xml_node<char>* elem) {
    for (rapidxml::xml_node<char>* child = elem->first_node(); child != NULL;
         child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element) {
            continue;
        }
        const std::string childName(child->name(), child->name_size());
        if (childName == "items") {
            for (rapidxml::xml_node<char>* item = child->first_node("item"); item != NULL;
                 item = item->next_sibling("item")) {
                std::string text;
                if (TextListNodeText(item, text)) {
                    _items.push_back(text);
                }
            }
        } else if (childName == "font") {
            Xml::TryGetAttribute(child, "normal", _normalFont);
            Xml::TryGetAttribute(child, "active", _activeFont);
        } else if (childName == "buttonScrollUp") {
            TextListNodeText(child, _scrollUpButton);
        } else if (childName == "buttonScrollDown") {
            TextListNodeText(child, _scrollDownButton);
        }
    }
    // These attributes are read from the element itself, after its children.
    ReadCoordinate(elem, "width", name, _width);
    ReadCoordinate(elem, "step", name, _step);
    ReadLineCount(elem, "numOfItems", name, _numOfItems);
}

boost::intrusive_ptr<ActiveTextListItemController>& TextList::ActiveItemController() {
    // One glow controller is shared by every TextList and is created on the first "Set".
    static boost::intrusive_ptr<ActiveTextListItemController> controller;
    return controller;
}

void TextList::SelectItem(const std::string& text) {
    // Picks the first item equal to the text; a text not in the list leaves the selection as it
    // is.
    const auto it = std::find(_items.begin(), _items.end(), text);
    if (it == _items.end()) {
        return;
    }
    const int k = static_cast<int>(it - _items.begin());
    _topIndex = k - _numOfItems + 1;
    _currentIndex = _numOfItems - 1;
    if (_topIndex < 0) {
        _topIndex = 0;
        _currentIndex = k;
    }
}

void TextList::SendActive(const std::string& widgetName, bool active) {
    if (widgetName.empty()) {
        return;
    }
    // The button is looked up by name in this list's own layer and sent "Active" with 1 or 0.
    Widget* widget = FindLayerWidget(_layerName, widgetName);
    if (widget == NULL) {
        WriteWarning("ListBox '" + name + "': no widget '" + widgetName + "' in layer '" +
                     _layerName + "' to scroll with");
        return;
    }
    widget->AcceptMessage(Message("Active", active ? 1 : 0));
}

void TextList::UpdateButtons() {
    // Down stays active while items lie below the window (with 5 items and 3 lines, while top is 0
    // or 1); up stays active while the window is off the first item.
    SendActive(_scrollDownButton, _topIndex < ItemCount() - _numOfItems);
    SendActive(_scrollUpButton, _topIndex != 0);
}

void TextList::SelectAfterRemoval(int index) {
    if (_items.empty()) {
        return;
    }
    // Selects the item that moved into the removed slot, or the new last item when the last one
    // was removed.
    SelectItem(index < ItemCount() ? _items[index] : _items.back());
}

void TextList::AcceptMessage(const Message& message) {
    const std::string& publisher = message.getPublisher();
    if (publisher == "ScrollUp") {
        if (_topIndex > 0 && !_scrolling) {
            _currentIndex += 1;
            Core::ControllerManager::Instance().addController(
                new ScrollTextController(this, false, kTextListScrollDuration));
            UpdateButtons();
        }
    } else if (publisher == "ScrollDown") {
        if (_topIndex < ItemCount() - _numOfItems && !_scrolling) {
            Core::ControllerManager::Instance().addController(
                new ScrollTextController(this, true, kTextListScrollDuration));
            UpdateButtons();
        }
    } else if (publisher == "UpdateButtons") {
        UpdateButtons();
    } else if (publisher == "Add") {
        _items.push_back(message.getData());
        UpdateButtons();
    } else if (publisher == "UpdateCurrentItem") {
        const int index = _topIndex + _currentIndex;
        if (HoldsIndex(index)) {
            _items[index] = message.getData();
        } else {
            WriteWarning("ListBox '" + name + "': no current item to update");
        }
    } else if (publisher == "Set") {
        // Registered with the controller manager once; later "Set" messages reuse it.
        boost::intrusive_ptr<ActiveTextListItemController>& glow = ActiveItemController();
        if (!glow) {
            glow.reset(new ActiveTextListItemController());
            Core::ControllerManager::Instance().addController(glow.get());
        }
        SelectItem(message.getData());
        UpdateButtons();
    } else if (publisher == "Clear") {
        // Empties the list and puts the window and the selection back at the start.
        _items.clear();
        _topIndex = 0;
        _currentIndex = 0;
    } else if (publisher == "DeleteFromIndex") {
        const int index = message.getIntegerParam();
        if (HoldsIndex(index)) {
            _items.erase(_items.begin() + index);
            SelectAfterRemoval(index);
        } else {
            WriteWarning("ListBox '" + name + "': no item at index " + std::to_string(index) +
                         " to delete");
        }
    } else if (publisher == "Delete") {
        // Removes only the first item with that text; the buttons are updated whether or not one
        // was found.
        const auto it = std::find(_items.begin(), _items.end(), message.getData());
        if (it != _items.end()) {
            const int index = static_cast<int>(it - _items.begin());
            _items.erase(it);
            SelectAfterRemoval(index);
        }
        UpdateButtons();
    }
}

Message TextList::QueryState(const Message& message) {
    // Absolute index of the selection: the top of the window plus the selected line.
    const int index = _topIndex + _currentIndex;
    if (message.is("CurrentItem")) {
        // An out-of-range selection answers with an empty text.
        return Message(name, HoldsIndex(index) ? _items[index] : std::string());
    }
    if (message.is("CurrentIndex")) {
        // -1 marks an empty list.
        return Message(_items.empty() ? -1 : index);
    }
    return Widget::QueryState(message);
}

bool TextList::MouseDown(const IPoint& point) {
    // The base's answer is ignored: a press counts only when it lands on a line that holds an
    // item.
    Widget::MouseDown(point);
    // In 64 bits: the list may lie anywhere in int.
    const int64_t x = int64_t(position.x) - _width / 2;
    for (int i = 0; i < _numOfItems; ++i) {
        const int64_t y = position.y - int64_t(i) * _step;
        if (x <= point.x && point.x < x + _width && y <= point.y && point.y < y + _step - 1) {
            if (HoldsIndex(_topIndex + i)) {
                _currentIndex = i;
                return true;
            }
            // A hit on a line with no item stops the search and reports the press as not taken,
            // keeping the selection.
            return false;
        }
    }
    return false;
}

void TextList::Draw() {
    int lines = _numOfItems;
    int first = _topIndex;
    int firstOffset = 0;
    if (_scrollOffset > 0) {
        lines = _numOfItems + 1;
    } else if (_scrollOffset < 0) {
        lines = _numOfItems + 1;
        first = _topIndex - 1;
        firstOffset = _step;
    }
    const float fade = static_cast<float>(_fadeAlpha) / 255.0f;
    const ActiveTextListItemController* glow = ActiveItemController().get();
    // Stops at the end of the items; a negative index, from scrolling up at the top, is skipped.
    for (int i = 0; i < lines && first + i < ItemCount(); ++i) {
        const int index = first + i;
        if (index < 0) {
            continue;
        }
        const std::string& text = _items[index];
        Render::BindFont(_normalFont);
        Render::PushColor(_color);
        const IPoint point = SaturatedPoint(
            position.x, int64_t(position.y) + _scrollOffset + firstOffset - int64_t(i) * _step);
        float alpha = 1.0f;
        // The leaving line fades out and the entering line fades in, both driven by _fadeAlpha.
        if (_scrollOffset > 0) {
            if (i == 0) {
                alpha = 1.0f - fade;
            }
            if (i == lines - 1) {
                alpha = fade;
            }
        } else if (_scrollOffset < 0) {
            if (i == 0) {
                alpha = fade;
            }
            if (i == lines - 1) {
                alpha = 1.0f - fade;
            }
        }
        // Compared with the drawn line number, not the item index.
        const bool current = i == _currentIndex;
        if (current) {
            Render::BindFont(_activeFont);
        }
        // Each push here is undone by a PopColor below, so the colour stack is unchanged after
        // every line.
        Render::PushAlphaMultiplier(std::clamp(alpha, 0.0f, 1.0f));
        Render::PrintStringAt(point, text, 1.0f, 2, 4, 1);
        Render::PopColor();
        // The glow prints the text a second time with additive blending, at the glow alpha scaled
        // by the colour's alpha; colour alpha 128 and glow 255 give 128.
        if (current && glow != nullptr) {
            const int glowAlpha =
                static_cast<int>(static_cast<float>(_color.alpha) / 255.0f * glow->GetAlpha());
            Render::PushAlphaMultiplier(static_cast<float>(glowAlpha) / 255.0f);
            Render::device->SetBlendMode(BlendMode::Add);
            Render::PrintStringAt(point, text, 1.0f, 2, 4, 1);
            Render::device->SetBlendMode(BlendMode::Normal);
            Render::PopColor();
        }
        Render::PopColor();
    }
}

}  // namespace GUI

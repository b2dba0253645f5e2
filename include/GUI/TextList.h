// GUI::TextList: the stock widget "ListBox", a vertical list of text lines of
// which a fixed number is visible at a time, one of them current.
//
// Messages add, replace, delete and select lines and scroll by one line; a scroll
// runs as a 0.2 s slide (ScrollTextController) in which the leaving line fades out
// and the entering one fades in, and further scrolls are ignored meanwhile. The
// current line is printed in a second style and, once any list has been sent
// "Set", with a pulsing additive glow driven by the one shared
// ActiveTextListItemController. A click on a visible line makes it current. The
// list tells its optional scroll widgets (of its own layer, found through
// FindLayerWidget) whether they can scroll with "Active" 1 or 0.
//
// Main thread only. Depends on Widget, the layer-widget finder, the controller
// manager, the colour stack, the render device's blend mode and text printing.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <rapidxml/rapidxml.hpp>

#include "Core/IController.h"
#include "GUI/Widget.h"

namespace GUI {

// The glow of the current lines of all lists: an alpha that rises from 0 to 255 in
// 1/1.4 s and falls back in the same time, with eased ends. Never finishes.
class ActiveTextListItemController : public IController {
public:
    ActiveTextListItemController();

    void Update(float dt) override;
    bool IsFinished() override { return false; }

    int GetAlpha() const { return _alpha; }

private:
    int _alpha;
    bool _rising;
    float _phase;
};

class TextList : public Widget {
public:
    // Slides the lines of one list by one line over its duration, then moves the
    // list's top (and current) index and tells the scroll widgets. Holds the list
    // until it finishes.
    class ScrollTextController : public IController {
    public:
        ScrollTextController(TextList* list, bool down, float duration);

        void Update(float dt) override;
        bool IsFinished() override;

    private:
        boost::intrusive_ptr<TextList> _list;
        int _down;
        float _duration;
        float _time;
    };

    // Reads the base element, the children "items", "font", "buttonScrollUp" and
    // "buttonScrollDown", then the attributes "width", "step" and "numOfItems".
    TextList(const std::string& name, rapidxml::xml_node<char>* elem);
    ~TextList() override;

    // True when a visible line holding an item was hit; that line becomes current.
    bool MouseDown(const IPoint& point) override;
    void Draw() override;
    void AcceptMessage(const Message& message) override;
    // "CurrentItem" (publisher: the list's name, data: the current item's text) and
    // "CurrentIndex" (integer parameter: the current item's index, -1 when empty).
    Message QueryState(const Message& message) override;

    // Makes the first item of that text current, in the last visible line when the
    // list is long enough; an unknown text changes nothing.
    void SelectItem(const std::string& text);
    // Sends "Active" 1 or 0 to the scroll widgets.
    void UpdateButtons();

    // The shared glow, null until the first "Set" to any list; kept until exit.
    static boost::intrusive_ptr<ActiveTextListItemController>& ActiveItemController();

    const std::vector<std::string>& GetItems() const { return _items; }
    int GetTopIndex() const { return _topIndex; }
    int GetCurrentIndex() const { return _currentIndex; }
    int GetScrollOffset() const { return _scrollOffset; }
    int GetFadeAlpha() const { return _fadeAlpha; }
    bool IsScrolling() const { return _scrolling; }
    int GetStep() const { return _step; }
    int GetNumOfItems() const { return _numOfItems; }

private:
    void ReadXml(rapidxml::xml_node<char>* elem);
    int ItemCount() const { return static_cast<int>(_items.size()); }
    // Whether the index names an item.
    bool HoldsIndex(int index) const { return index >= 0 && index < ItemCount(); }
    // After a removal at index: selects the item that followed, or the last one.
    void SelectAfterRemoval(int index);
    void SendActive(const std::string& widgetName, bool active);

    std::vector<std::string> _items;
    std::string _activeFont;
    std::string _normalFont;
    std::string _scrollUpButton;
    std::string _scrollDownButton;
    int _step;
    int _numOfItems;
    int _topIndex;
    int _scrollOffset;
    int _fadeAlpha;
    int _currentIndex;
    bool _scrolling;
};

}  // namespace GUI

// fquery::ui::Radio and fquery::ui::RadioGroup: a set of display objects of which
// at most one is selected.
//
// createRadioGroup makes a group over the selected objects: each object without a
// radio gets one (storage key "radio"), numbered from 1 in selection order; an
// object that already has a radio keeps it (and its group) and the warning is
// logged. The group then selects the initial index, so that radio is sent
// "selected" before the caller binds anything.
//
// A radio is selected by a "touchBegin" or a "check" on its object; the part
// "check" is shown while it is selected, and a "hitTest" part is made invisible
// (alpha 0) at creation but stays hit-testable; the part is looked up at each use,
// never kept, as a script may detach it. "setNumberValue" selects the radio
// whose number is the value truncated toward zero; 0, a negative number, one past
// the last radio, a value beyond the 32-bit range and NaN select none. The radio
// that becomes selected is sent "selected" (a ValueEvent<double> with its number);
// deselecting sends nothing. Radios answer "queryBoolValue" with whether they are
// the selected one and "queryNumberValue" with the group's selected number (0 for
// none).
//
// Life time: each radio holds a counted reference to its group (and marks it), so
// the group lives while any radio does; the group holds its radios as plain
// pointers. A radio whose display object the collector found dead leaves its
// group at once, as far as the group can tell (its object no longer owns the local
// storage the radio lives in), and for good when it is destroyed: its slot stays
// empty, the other radios keep their numbers, selecting its number selects none,
// and if it was the selected one the group selects none. So neither ever reaches
// the other, or a dead radio's parts and object, once one of them is gone.
// Main thread only. Depends on UIElement, the local storage and the touch, value
// and query events.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Flash/events/QueryEvent.h"
#include "Flash/events/ValueEvent.h"
#include "Flash/fquery/ui/UIElement.h"

class FlashEvent;
class TouchEvent;

namespace fquery {

class LocalStorage;

namespace ui {

class RadioGroup;

class Radio : public UIElement {
public:
    static const uint32_t kHandlerClassSeed;

    ~Radio() override;

    // Finds the parts (the check part hidden) and binds the handlers.
    void initialise(IFlashDisplayObject* object);
    // Joins the group as its next radio (once, right after initialise).
    void setGroup(RadioGroup* group);

    // "touchBegin" (a TouchEvent) and "check": selects this radio.
    void onTouchBegin(FlashEvent& event);
    void onSetNumber(ValueEvent<double>& event);
    void onQueryBool(QueryEvent<bool>& query);
    void onQueryNumber(QueryEvent<double>& query);

    // Shows or hides the check part; becoming selected sends "selected" with the
    // group's selected number.
    void setSelected(bool selected);

    RadioGroup* getGroup() const { return _group.get(); }
    // Whether the radio's display object still lives and keeps the radio in its
    // storage.
    bool isAttached() const;

    void markChildren() override;

private:
    void onTouch(TouchEvent& event);

    IFlashDisplayObject* _object = nullptr;
    bool _selected = false;
    boost::intrusive_ptr<RadioGroup> _group;
};

class RadioGroup : public IGCRef {
public:
    virtual ~RadioGroup() = default;

    // Enters the radio's object under the radio's number (the next one).
    void join(Radio* radio, IFlashDisplayObject* object);
    // Empties the radio's slot; the group selects none if it was selected.
    void leave(Radio* radio);

    // Selects radio number index (1-based; 0, out of range or an empty slot:
    // none). Selecting the selected one does nothing.
    void select(int32_t index);
    // Selects the radio of the display object, or none when it has none here.
    void selectObject(IFlashDisplayObject* object);

    // The selected number, 0 for none.
    int32_t getSelected();
    // The number of slots (radios ever joined).
    int32_t size() const { return static_cast<int32_t>(_radios.size()); }
    // The radio of a number, or null (out of range or left).
    Radio* radioAt(int32_t index);

    // A group does not keep its radios alive.
    void markChildren() override {}

private:
    // Empties the slots of radios whose display objects were found dead.
    void forgetDetached();

    std::map<IFlashDisplayObject*, int32_t> _indices;
    std::vector<Radio*> _radios;
    int32_t _selected = 0;
};

// Makes a group (registered with the collector), equips the selected objects with
// radios of it and selects the initial index. Returns the selection.
FQuerySelector& createRadioGroup(FQuerySelector& selection, int32_t initial);

}  // namespace ui
}  // namespace fquery

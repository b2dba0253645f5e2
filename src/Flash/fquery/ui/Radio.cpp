#include "Flash/fquery/ui/Radio.h"

#include <cmath>

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/CallHandlerWithRTCheck.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/events/TouchEvent.h"
#include "Flash/fquery/FQueryEvents.h"
#include "Flash/fquery/LocalStorage.h"
#include "Flash/fquery/ui/QueryAnswer.h"

namespace fquery {
namespace ui {

const uint32_t Radio::kHandlerClassSeed = NativeHandlerClassSeed("fquery::ui::Radio");

namespace {

const char kRadioStorageKey[] = "radio";

// The operation codes of the radio's native handlers. "touchBegin" and "check" run
// one operation, so they share a code.
enum RadioHandlerOperation : uint32_t {
    kRadioSelect = 1,
    kRadioQueryBool = 2,
    kRadioQueryNumber = 3,
    kRadioSetNumber = 4,
};

// The radio number a value names: truncated toward zero; 0 for NaN and for values
// beyond the 32-bit range.
int32_t RadioNumberOfValue(double value) {
    // NaN fails both comparisons.
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return 0;
    }
    return static_cast<int32_t>(std::trunc(value));
}

}  // namespace

Radio::~Radio() {
    if (_group != nullptr) {
        _group->leave(this);
    }
}

void Radio::initialise(IFlashDisplayObject* object) {
    _object = object;
    if (IFlashDisplayObject* checkPart = FindPart(object, "check")) {
        checkPart->setVisible(false);
    }
    if (IFlashDisplayObject* hitTest = FindPart(object, "hitTest")) {
        hitTest->setAlpha(0.0f);
    }
    BindHandler(object, FlashEventNames::TouchBegin,
                MakeNativeHandler(this, &Radio::onTouch, kHandlerClassSeed, kRadioSelect));
    BindHandler(object, EventNames::Check,
                MakeNativeHandler(this, &Radio::onTouchBegin, kHandlerClassSeed, kRadioSelect));
    BindHandler(object, EventNames::QueryBoolValue,
                MakeNativeHandler(this, &Radio::onQueryBool, kHandlerClassSeed, kRadioQueryBool));
    BindHandler(
        object, EventNames::QueryNumberValue,
        MakeNativeHandler(this, &Radio::onQueryNumber, kHandlerClassSeed, kRadioQueryNumber));
    BindHandler(object, EventNames::SetNumberValue,
                MakeNativeHandler(this, &Radio::onSetNumber, kHandlerClassSeed, kRadioSetNumber));
}

void Radio::setGroup(RadioGroup* group) {
    _group = group;
    group->join(this, _object);
}

// A touch must come as a TouchEvent (a bare event named "touchBegin" fails the
// handler's cast); "check" may be any event.
void Radio::onTouch(TouchEvent& event) {
    onTouchBegin(event);
}

void Radio::onTouchBegin(FlashEvent&) {
    _group->selectObject(_object);
}

void Radio::onSetNumber(ValueEvent<double>& event) {
    _group->select(RadioNumberOfValue(event.getValue()));
}

void Radio::onQueryBool(QueryEvent<bool>& query) {
    AnswerQuery(query, _selected);
}

void Radio::onQueryNumber(QueryEvent<double>& query) {
    AnswerQuery(query, static_cast<double>(_group->getSelected()));
}

void Radio::setSelected(bool selected) {
    if (_selected == selected) {
        return;
    }
    _selected = selected;
    // Reached through the group only for attached radios (forgetDetached), so the
    // object lives and its part is found afresh.
    if (IFlashDisplayObject* checkPart = FindPart(_object, "check")) {
        checkPart->setVisible(selected);
    }
    if (selected) {
        ValueEvent<double> event(EventNames::Selected, static_cast<double>(_group->getSelected()));
        SendToObject(_object, event);
    }
}

bool Radio::isAttached() const {
    return IsStoredUnder(_object, kRadioStorageKey, this);
}

void Radio::markChildren() {
    if (_group != nullptr) {
        FlashMarkSweep::writeBarrier(_group.get());
    }
}

void RadioGroup::join(Radio* radio, IFlashDisplayObject* object) {
    _radios.push_back(radio);
    _indices.emplace(object, size());
}

void RadioGroup::leave(Radio* radio) {
    for (int32_t index = 1; index <= size(); ++index) {
        if (_radios[index - 1] != radio) {
            continue;
        }
        _radios[index - 1] = nullptr;
        for (auto entry = _indices.begin(); entry != _indices.end();) {
            entry = entry->second == index ? _indices.erase(entry) : std::next(entry);
        }
        if (_selected == index) {
            _selected = 0;
        }
        return;
    }
}

void RadioGroup::forgetDetached() {
    for (Radio* radio : std::vector<Radio*>(_radios)) {
        if (radio != nullptr && !radio->isAttached()) {
            leave(radio);
        }
    }
}

void RadioGroup::select(int32_t index) {
    forgetDetached();
    if (index < 0 || index > size() || (index != 0 && _radios[index - 1] == nullptr)) {
        index = 0;
    }
    if (index == _selected) {
        return;
    }
    // The radio's "selected" handlers may run anything, even a collection.
    const boost::intrusive_ptr<RadioGroup> keepAlive(this);
    if (_selected != 0) {
        _radios[_selected - 1]->setSelected(false);
    }
    _selected = index;
    if (index != 0) {
        _radios[index - 1]->setSelected(true);
    }
}

void RadioGroup::selectObject(IFlashDisplayObject* object) {
    forgetDetached();
    const auto entry = _indices.find(object);
    select(entry != _indices.end() ? entry->second : 0);
}

int32_t RadioGroup::getSelected() {
    forgetDetached();
    return _selected;
}

Radio* RadioGroup::radioAt(int32_t index) {
    forgetDetached();
    return index >= 1 && index <= size() ? _radios[index - 1] : nullptr;
}

FQuerySelector& createRadioGroup(FQuerySelector& selection, int32_t initial) {
    CGCRef<RadioGroup>* group = new CGCRef<RadioGroup>();
    FlashMarkSweep::registerObject(group);
    // The radios' references keep the group alive from here on; this one covers
    // the factory and the first selection.
    const boost::intrusive_ptr<RadioGroup> made(group);
    CreateBehaviours<Radio>(selection, kRadioStorageKey,
                            "::radio() called twice for the same IFlashDisplayObject",
                            [group](Radio& radio, IFlashDisplayObject* object) {
                                radio.initialise(object);
                                radio.setGroup(group);
                            });
    group->select(initial);
    return selection;
}

}  // namespace ui
}  // namespace fquery

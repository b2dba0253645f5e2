// Check boxes, toggle buttons and radio groups on a stage: real touches through the
// stage's routing, the selection's value and query operations, the duplicate check, and radio
// groups whose radios' objects the collector takes one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "Flash/FlashTestObjects.h"
#include "Flash/core/FlashStage.h"
#include "Flash/events/QueryEvent.h"
#include "Flash/events/ValueEvent.h"
#include "Flash/fquery/FQueryEvents.h"
#include "Flash/fquery/LocalStorage.h"
#include "Flash/fquery/fquery.h"
#include "Flash/fquery/ui/Button.h"
#include "Flash/fquery/ui/Checkbox.h"
#include "Flash/fquery/ui/Radio.h"
#include "Flash/fquery/ui/Scroller.h"
#include "Flash/fquery/ui/ToggleButton.h"
#include "Support/LogRecorder.h"

using namespace flashtest;
using fquery::FQuerySelector;

namespace {

using Strings = std::vector<std::string>;

class FQueryValueBehavioursTest : public StagedFlashTest {
protected:
    void SetUp() override {
        StagedFlashTest::SetUp();
        fquery::LocalStorageDictionary::obtain();
        testsupport::LogRecorder::Instance().Clear();
    }

    // A 10 x 10 control at (x, 0) on the stage: a sprite with a leaf child per part
    // name, each covering the control.
    IFlashDisplayObject* Control(const std::string& name, float x, const Strings& parts) {
        LiveSprite* sprite = NewSprite(name);
        for (const std::string& part : parts) {
            sprite->addChild(NewLeaf(part));
        }
        sprite->setPosition(x, 0);
        stage->addChild(sprite);
        return D(sprite);
    }
    static IFlashDisplayObject* Part(IFlashDisplayObject* control, const std::string& name) {
        return fquery::resolvePath(control, name);
    }

    // Records "<object> <event>" (and the value of a "selected") into the log.
    void Record(IFlashDisplayObject* object) {
        Strings* out = &log;
        for (const char* type : {"toggledOn", "toggledOff", "selected"}) {
            EventManager::getInstance().addHandler(
                object, type,
                {[out](FlashEvent& e) {
                     std::string line = e.getCurrentTarget()->getName() + " " + e.getType();
                     if (auto* value = dynamic_cast<ValueEvent<double>*>(&e)) {
                         line += " " + std::to_string(static_cast<int>(value->getValue()));
                     }
                     out->push_back(line);
                 },
                 77},
                false);
        }
    }
    Strings Take() {
        Strings taken;
        taken.swap(log);
        return taken;
    }

    // A press and release at (x, 5).
    void Touch(float x) {
        const int32_t id = stage->touchBegin(x, 5);
        stage->touchEnd(id, x, 5);
    }
    // The selection's value operations on a selection of the objects.
    static FQuerySelector Of(const std::vector<IFlashDisplayObject*>& objects) {
        FQuerySelector selection;
        for (IFlashDisplayObject* object : objects) {
            selection.add(object);
        }
        return selection;
    }
    static void Send(IFlashDisplayObject* object, const std::string& type) {
        FQuerySelector selection(object);
        fquery::send(selection, type);
    }
    static void SetNumber(IFlashDisplayObject* object, double value) {
        FQuerySelector selection(object);
        fquery::value(selection, value);
    }
    static bool QueryBool(const std::vector<IFlashDisplayObject*>& objects, bool fallback) {
        FQuerySelector selection = Of(objects);
        return fquery::queryBool(selection, fallback);
    }
    static double QueryNumber(const std::vector<IFlashDisplayObject*>& objects, double fallback) {
        FQuerySelector selection = Of(objects);
        return fquery::queryNumber(selection, fallback);
    }

    static fquery::ui::Radio* RadioOf(IFlashDisplayObject* object) {
        fquery::LocalStorage* storage = fquery::LocalStorageDictionary::instance()->find(object);
        return storage != nullptr ? dynamic_cast<fquery::ui::Radio*>(storage->find("radio"))
                                  : nullptr;
    }

    // Three radios r1, r2, r3 at x = 0, 20, 40, each with "check" and "hitTest"
    // parts and recorded, grouped with the initial index.
    std::vector<IFlashDisplayObject*> Radios(int32_t initial) {
        std::vector<IFlashDisplayObject*> radios;
        for (int i = 0; i < 3; ++i) {
            radios.push_back(Control("r" + std::to_string(i + 1), 20.0f * i, {"check", "hitTest"}));
            Record(radios.back());
        }
        FQuerySelector selection = Of(radios);
        fquery::ui::createRadioGroup(selection, initial);
        return radios;
    }
    // Which radios show their check part, as "r1 r3".
    static std::string Shown(const std::vector<IFlashDisplayObject*>& radios) {
        std::string shown;
        for (IFlashDisplayObject* radio : radios) {
            if (Part(radio, "check")->getVisible()) {
                shown += (shown.empty() ? "" : " ") + radio->getName();
            }
        }
        return shown;
    }

    Strings log;
};

TEST_F(FQueryValueBehavioursTest, ACheckboxFlipsOnEachTouchAndShowsItsCheckPart) {
    IFlashDisplayObject* box = Control("box", 0, {"check", "hitTest"});
    Record(box);
    FQuerySelector selection(box);
    fquery::ui::createCheckboxes(selection);
    EXPECT_FALSE(Part(box, "check")->getVisible());
    EXPECT_EQ(Part(box, "hitTest")->getAlpha(), 0.0f);

    Touch(5);
    EXPECT_TRUE(Part(box, "check")->getVisible());
    Touch(5);
    EXPECT_FALSE(Part(box, "check")->getVisible());
    Touch(5);
    EXPECT_EQ(Take(), (Strings{"box toggledOn", "box toggledOff", "box toggledOn"}));
    EXPECT_TRUE(Part(box, "check")->getVisible());
    EXPECT_TRUE(QueryBool({box}, false));
}

TEST_F(FQueryValueBehavioursTest, AToggleButtonSwapsItsActiveAndPressedParts) {
    IFlashDisplayObject* toggle = Control("toggle", 0, {"active", "pressed", "hitTest"});
    Record(toggle);
    FQuerySelector selection(toggle);
    fquery::ui::createToggleButtons(selection);
    EXPECT_TRUE(Part(toggle, "active")->getVisible());
    EXPECT_FALSE(Part(toggle, "pressed")->getVisible());
    // Its hit-test part is left alone.
    EXPECT_EQ(Part(toggle, "hitTest")->getAlpha(), 1.0f);

    Touch(5);
    EXPECT_FALSE(Part(toggle, "active")->getVisible());
    EXPECT_TRUE(Part(toggle, "pressed")->getVisible());
    Touch(5);
    EXPECT_TRUE(Part(toggle, "active")->getVisible());
    EXPECT_FALSE(Part(toggle, "pressed")->getVisible());
    EXPECT_EQ(Take(), (Strings{"toggle toggledOn", "toggle toggledOff"}));
}

TEST_F(FQueryValueBehavioursTest, CheckAndUncheckSetTheValueWithoutAnEvent) {
    IFlashDisplayObject* box = Control("box", 0, {"check"});
    IFlashDisplayObject* toggle = Control("toggle", 20, {"active", "pressed"});
    Record(box);
    Record(toggle);
    FQuerySelector boxes(box);
    fquery::ui::createCheckboxes(boxes);
    FQuerySelector toggles(toggle);
    fquery::ui::createToggleButtons(toggles);

    Send(box, "check");
    Send(toggle, "check");
    EXPECT_TRUE(Part(box, "check")->getVisible());
    EXPECT_FALSE(Part(toggle, "active")->getVisible());
    EXPECT_TRUE(Part(toggle, "pressed")->getVisible());
    EXPECT_TRUE(QueryBool({box}, false));
    EXPECT_TRUE(QueryBool({toggle}, false));

    Send(box, "uncheck");
    Send(toggle, "uncheck");
    EXPECT_FALSE(Part(box, "check")->getVisible());
    EXPECT_TRUE(Part(toggle, "active")->getVisible());
    EXPECT_FALSE(QueryBool({box}, true));
    EXPECT_FALSE(QueryBool({toggle}, true));

    // No behaviour here takes a boolean value or answers a number.
    FQuerySelector both = Of({box, toggle});
    fquery::value(both, true);
    EXPECT_FALSE(QueryBool({box}, true));
    EXPECT_FALSE(QueryBool({toggle}, true));
    EXPECT_EQ(QueryNumber({box, toggle}, 5.0), 5.0);
    EXPECT_EQ(Take(), Strings{});
}

TEST_F(FQueryValueBehavioursTest, TheFirstObjectThatAnswersAQueryDecides) {
    IFlashDisplayObject* box = Control("box", 0, {});
    IFlashDisplayObject* toggle = Control("toggle", 20, {});
    IFlashDisplayObject* plain = Control("plain", 40, {});
    FQuerySelector boxes(box);
    fquery::ui::createCheckboxes(boxes);
    FQuerySelector toggles(toggle);
    fquery::ui::createToggleButtons(toggles);
    Send(toggle, "check");
    // A handler bound after the behaviour's never sees the query it answered.
    Strings later;
    EventManager::getInstance().addHandler(box, "queryBoolValue", Recorder(later, "later", 5),
                                           false);

    EXPECT_FALSE(QueryBool({box, toggle}, true));
    EXPECT_EQ(later, Strings{});
    // Sent on to the next object, an answered query reaches all its handlers.
    EXPECT_TRUE(QueryBool({toggle, box}, false));
    EXPECT_EQ(later, Strings{"later"});
    EXPECT_TRUE(QueryBool({plain}, true));
    EXPECT_FALSE(QueryBool({plain}, false));
}

TEST_F(FQueryValueBehavioursTest, ARadioGroupSelectsItsInitialRadioAndThenTheTouchedOne) {
    const std::vector<IFlashDisplayObject*> radios = Radios(2);
    // Sent while the group was made, before any callback could be bound.
    EXPECT_EQ(Take(), Strings{"r2 selected 2"});
    EXPECT_EQ(Shown(radios), "r2");
    EXPECT_EQ(Part(radios[0], "hitTest")->getAlpha(), 0.0f);
    for (IFlashDisplayObject* radio : radios) {
        SCOPED_TRACE(radio->getName());
        EXPECT_EQ(QueryNumber({radio}, -1.0), 2.0);
        const bool selected = radio == radios[1];
        EXPECT_EQ(QueryBool({radio}, !selected), selected);
    }

    Touch(45);
    EXPECT_EQ(Take(), Strings{"r3 selected 3"});
    EXPECT_EQ(Shown(radios), "r3");
    Touch(45);
    EXPECT_EQ(Take(), Strings{});

    // "check" selects; "uncheck" is not a radio's event.
    Send(radios[0], "check");
    Send(radios[0], "uncheck");
    EXPECT_EQ(Take(), Strings{"r1 selected 1"});
    EXPECT_EQ(Shown(radios), "r1");
    // A touch must be a touch event.
    EXPECT_THROW(Send(radios[1], "touchBegin"), std::bad_cast);
    EXPECT_EQ(Shown(radios), "r1");
}

TEST_F(FQueryValueBehavioursTest, ANumberValueSelectsTheRadioOfItsWholePartOrNone) {
    const std::vector<IFlashDisplayObject*> radios = Radios(0);
    EXPECT_EQ(Shown(radios), "");
    SetNumber(radios[2], 2.9);
    EXPECT_EQ(Take(), Strings{"r2 selected 2"});
    EXPECT_EQ(Shown(radios), "r2");

    const double none[] = {0.0,
                           -1.0,
                           4.0,
                           1e20,
                           -1e20,
                           -0.5,
                           4294967298.0,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()};
    for (double value : none) {
        SCOPED_TRACE(value);
        SetNumber(radios[0], 2.0);
        Take();
        SetNumber(radios[0], value);
        EXPECT_EQ(Take(), Strings{});
        EXPECT_EQ(Shown(radios), "");
        EXPECT_EQ(QueryNumber({radios[1]}, -1.0), 0.0);
    }
}

TEST_F(FQueryValueBehavioursTest, ASecondRadioCallKeepsTheFirstGroupOfEachObject) {
    const std::vector<IFlashDisplayObject*> radios = Radios(1);
    IFlashDisplayObject* r4 = Control("r4", 60, {"check"});
    Record(r4);
    Take();
    FQuerySelector again;
    again.add(radios[1]);
    again.add(r4);
    fquery::ui::createRadioGroup(again, 1);

    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::WARN),
              Strings{"::radio() called twice for the same IFlashDisplayObject"});
    EXPECT_EQ(Take(), Strings{"r4 selected 1"});
    EXPECT_NE(RadioOf(r4)->getGroup(), RadioOf(radios[1])->getGroup());
    EXPECT_EQ(RadioOf(r4)->getGroup()->size(), 1);
    // r2 still belongs to the first group, where it is number 2.
    Touch(25);
    EXPECT_EQ(Take(), Strings{"r2 selected 2"});
    EXPECT_EQ(Shown(radios), "r2");
    EXPECT_TRUE(Part(r4, "check")->getVisible());
}

TEST_F(FQueryValueBehavioursTest, AGroupOutlivesItsRadiosObjectsOneByOne) {
    const size_t before = FlashMarkSweep::getObjectCount();
    const std::vector<IFlashDisplayObject*> radios = Radios(2);
    fquery::ui::RadioGroup* group = RadioOf(radios[0])->getGroup();
    Take();

    // The selected one goes first: the group selects none, the others keep their
    // numbers and its number selects none.
    stage->removeChild(radios[1]);
    CleanupAllCleanables();
    EXPECT_EQ(group->radioAt(2), nullptr);
    EXPECT_EQ(QueryNumber({radios[0]}, -1.0), 0.0);
    SetNumber(radios[0], 3);
    EXPECT_EQ(Take(), Strings{"r3 selected 3"});
    SetNumber(radios[0], 2);
    EXPECT_EQ(QueryNumber({radios[2]}, -1.0), 0.0);
    EXPECT_EQ(Take(), Strings{});

    Touch(45);
    stage->removeChild(radios[2]);
    CleanupAllCleanables();
    Touch(5);
    EXPECT_EQ(Take(), (Strings{"r3 selected 3", "r1 selected 1"}));
    EXPECT_EQ(group->radioAt(1), RadioOf(radios[0]));
    EXPECT_EQ(group->radioAt(3), nullptr);

    // With the last radio's object gone, radio, storage, parts and group all go.
    stage->removeChild(radios[0]);
    CleanupAllCleanables();
    CleanupAllCleanables();
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), before);
}

TEST_F(FQueryValueBehavioursTest, AGroupNeverReachesARadioWhoseObjectWasFoundDead) {
    const std::vector<IFlashDisplayObject*> radios = Radios(2);
    Take();
    // One collection frees the selected radio's object and parts; the radio itself
    // lives until the next.
    stage->removeChild(radios[1]);
    FlashMarkSweep::collect();
    EXPECT_EQ(QueryNumber({radios[0]}, -1.0), 0.0);
    Touch(5);
    SetNumber(radios[0], 2);
    EXPECT_EQ(Take(), Strings{"r1 selected 1"});
    EXPECT_EQ(QueryNumber({radios[2]}, -1.0), 0.0);
}

TEST_F(FQueryValueBehavioursTest, RadiosAndTheirGroupDieInOneCollection) {
    const size_t before = FlashMarkSweep::getObjectCount();
    const std::vector<IFlashDisplayObject*> radios = Radios(3);
    for (IFlashDisplayObject* radio : radios) {
        stage->removeChild(radio);
    }
    CleanupAllCleanables();
    CleanupAllCleanables();
    EXPECT_EQ(FlashMarkSweep::getObjectCount(), before);
}

// A press and release at (5, 5), for the table's drive functions.
void TouchControlOnStage(LiveFlashStage* stage) {
    const int32_t id = stage->touchBegin(5, 5);
    stage->touchEnd(id, 5, 5);
}

}  // namespace

// A script may detach any named part of a control and let the collector free it;
// every later update of the behaviour must find its parts again and skip the gone
// one, never write to the freed part.
TEST_F(FQueryValueBehavioursTest, ABehaviourOutlivesAPartTheCollectorFreed) {
    using Equip = void (*)(FQuerySelector&);
    using Drive = void (*)(LiveFlashStage*, IFlashDisplayObject*);
    const Equip button = [](FQuerySelector& s) { fquery::ui::CreateButtons(s); };
    const Equip toggle = [](FQuerySelector& s) { fquery::ui::createToggleButtons(s); };
    const Equip scroller = [](FQuerySelector& s) {
        fquery::ui::CreateScrollers(s, fquery::ui::ScrollerOptions());
    };
    const Drive pressButton = [](LiveFlashStage* stage, IFlashDisplayObject* control) {
        Send(control, "disable");
        Send(control, "enable");
        TouchControlOnStage(stage);
    };
    const Drive flipToggle = [](LiveFlashStage* stage, IFlashDisplayObject* control) {
        TouchControlOnStage(stage);
        Send(control, "uncheck");
    };
    const Drive slide = [](LiveFlashStage* stage, IFlashDisplayObject* control) {
        SetNumber(control, 0.5);
        TouchControlOnStage(stage);
    };
    struct Case {
        const char* parts;  // the control's parts, the detached one first
        Equip equip;
        Drive drive;
        const char* kept;  // a part still there (or null) and whether it shows after
        bool keptVisible;
    };
    const Case cases[] = {
        {"active pressed", button, pressButton, "pressed", false},
        {"pressed active", button, pressButton, "active", true},
        {"check", [](FQuerySelector& s) { fquery::ui::createCheckboxes(s); },
         [](LiveFlashStage* stage, IFlashDisplayObject* control) {
             Send(control, "check");
             Send(control, "uncheck");
             TouchControlOnStage(stage);
         },
         nullptr, false},
        {"active pressed", toggle, flipToggle, "pressed", false},
        {"pressed active", toggle, flipToggle, "active", true},
        {"check", [](FQuerySelector& s) { fquery::ui::createRadioGroup(s, 0); },
         [](LiveFlashStage* stage, IFlashDisplayObject* control) {
             SetNumber(control, 1);
             SetNumber(control, 0);
             TouchControlOnStage(stage);
         },
         nullptr, false},
        {"bar min max", scroller, slide, "min", true},
        {"min max bar", scroller, slide, "bar", true},
        {"max min bar", scroller, slide, "bar", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.parts) + " case " + std::to_string(&c - cases));
        Strings parts;
        std::istringstream names(c.parts);
        for (std::string name; names >> name;) {
            parts.push_back(name);
        }
        IFlashDisplayObject* control = Control("control", 0, parts);
        FQuerySelector selection(control);
        c.equip(selection);
        FQuerySelector detached(Part(control, parts.front()));
        detached.detach();
        detached = FQuerySelector();
        FlashMarkSweep::collect();
        FlashMarkSweep::collect();
        ASSERT_EQ(Part(control, parts.front()), nullptr);

        c.drive(stage, control);
        if (c.kept != nullptr) {
            EXPECT_EQ(Part(control, c.kept)->getVisible(), c.keptVisible);
        }
        selection.detach();
        selection = FQuerySelector();
        FlashMarkSweep::collect();
        FlashMarkSweep::collect();
    }
}

// A script holding the bar keeps it alive after its track and scroller are gone:
// a touch on the bar then reaches no handler of the destroyed scroller.
TEST_F(FQueryValueBehavioursTest, AScrollerBarThatOutlivesItsScrollerCallsNothing) {
    IFlashDisplayObject* track = Control("track", 0, {"min", "max", "bar"});
    FQuerySelector tracks(track);
    fquery::ui::CreateScrollers(tracks, fquery::ui::ScrollerOptions());
    IFlashDisplayObject* bar = Part(track, "bar");
    const boost::intrusive_ptr<IGCRef> held(GCRefOf(bar));
    FQuerySelector(bar).detach();
    bar->setPosition(200, 0);
    stage->addChild(bar);
    tracks.detach();
    tracks = FQuerySelector();
    FlashMarkSweep::collect();
    FlashMarkSweep::collect();
    EXPECT_EQ(fquery::LocalStorageDictionary::instance()->find(track), nullptr);

    Touch(205);
    EXPECT_FALSE(EventManager::getInstance().hasHandlers(bar, "touchBegin"));
}

// Lua functions as event handlers of selections: the handler table and the records
// behind it, the event classes scripts see, sending from Lua, the current object
// inside a handler, handlers that unbind themselves or raise, and the records'
// release when the collector drops a dead object's handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "Core/Script.h"
#include "Flash/FQueryFixture.h"
#include "Flash/FlashLua.h"
#include "Flash/FlashTestObjects.h"
#include "Flash/bindings/DisplayObjectLuaValue.h"
#include "Flash/events/QueryEvent.h"
#include "Flash/events/ResizeEvent.h"
#include "Flash/events/TouchEvent.h"
#include "Flash/events/ValueEvent.h"
#include "Flash/fquery/FQueryEvents.h"
#include "Flash/fquery/FQueryHandlers.h"
#include "Flash/fx/FXLuaCall.h"
#include "Support/ReportRecorder.h"

using namespace flashtest;

namespace {

// A stage holding A at (10, 0) and B at (100, 0), known to Lua as stage, a and b.
class FQueryEventsLuaTest : public FQueryTest {
protected:
    void SetUp() override {
        FQueryTest::SetUp();
        L = FlashLuaState();
        stage = NewSprite("stage");
        a = NewSprite("A");
        b = NewSprite("B");
        S(stage)->addChild(D(a));
        S(stage)->addChild(D(b));
        D(a)->setPosition(10.0f, 0.0f);
        D(b)->setPosition(100.0f, 0.0f);
        SetGlobal("stage", D(stage));
        SetGlobal("a", D(a));
        SetGlobal("b", D(b));
        Run("log = {}\n"
            "function note(s) log[#log + 1] = s end\n"
            "function entries() local n = 0; for _ in pairs(fquery_handlers) do n = n + 1 end; "
            "return n end");
        top = lua_gettop(L);
    }
    void TearDown() override {
        EXPECT_EQ(lua_gettop(L), top);
        for (LiveSprite* object : {stage, a, b}) {
            EventManager::getInstance().removeAllHandlers(D(object));
        }
        Run("stage = nil; a = nil; b = nil; s = nil; f = nil; g = nil; log = nil; note = nil; "
            "entries = nil; ok = nil; message = nil; e = nil; readEvent = nil; "
            "collectDisplayObjects = nil");
        if (keepingFixture) {
            for (LiveSprite* object : {stage, a, b}) {
                ReleaseIfAlive(D(object));
            }
        }
        Script::CollectGarbage();
        // Every test lets go of its handlers: nothing may stay behind.
        EXPECT_TRUE(fquery_lua::handlerRecords().empty());
        EXPECT_EQ(Number("(function() local n = 0; for _ in pairs(fquery_handlers) do "
                         "n = n + 1 end; return n end)()"),
                  0.0);
        FQueryTest::TearDown();
    }

    void SetGlobal(const char* name, IFlashDisplayObject* value) {
        std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
        luabind::globals(L)[name] = value;
    }
    void Run(const std::string& code) { RunFlashLua(code); }
    std::string String(const std::string& expression) { return FlashLuaString(expression); }
    double Number(const std::string& expression) { return std::stod(String(expression)); }
    std::string Log() { return String("table.concat(log, ' ')"); }
    void ClearLog() { Run("log = {}"); }

    // For the tests whose collections free objects: the fixture's objects are
    // counted until the test ends, and Lua gets "readEvent(e)" (each of the
    // event's objects as the name it reads as, "nil" or the error reading it
    // raises) and "collectDisplayObjects()", a collection such as native code may
    // run while an event is sent.
    void KeepFixtureObjectsAndReadEvents() {
        for (LiveSprite* object : {stage, a, b}) {
            AddRefIfAlive(D(object));
        }
        keepingFixture = true;
        lua_register(L, "collectDisplayObjects", [](lua_State*) {
            CleanupAllCleanables();
            return 0;
        });
        Run("function readEvent(e)\n"
            "  local function read(get)\n"
            "    local ok, value = pcall(get)\n"
            "    if not ok or type(value) == 'string' then return value end\n"
            "    return value == nil and 'nil' or value:getName()\n"
            "  end\n"
            "  return read(function() return e.target end) .. ' | ' ..\n"
            "         read(function() return e.targetName end) .. ' | ' ..\n"
            "         read(function() return e.currentTarget end)\n"
            "end");
    }

    lua_State* L = nullptr;
    int top = 0;
    LiveSprite* stage = nullptr;
    LiveSprite* a = nullptr;
    LiveSprite* b = nullptr;
    bool keepingFixture = false;
};

const char* const kGone = "the display object is gone (the collector freed it)";

TEST_F(FQueryEventsLuaTest, OneKeyPerFunctionAndTheTableFollowsItsBindings) {
    Run("function f(o, e) note(e.type .. '@' .. e.currentTarget:getName()) end\n"
        "function g() end\n"
        "s = fQuery(a):add(b)\n"
        "s:bind('click', f)\n"
        "fQuery(a):bind('click', f)");
    // Bound three times on two objects: one key, two entries, one record.
    EXPECT_EQ(Number("entries()"), 2.0);
    EXPECT_EQ(String("fquery_handlers[fquery_handlers[f]] == f"), "true");
    const double key = Number("fquery_handlers[f]");
    EXPECT_GE(key, 0.0);
    EXPECT_LE(key, 32767.0 * 256.0 + 32767.0);
    ASSERT_EQ(fquery_lua::handlerRecords().size(), 1u);
    const fquery_lua::HandlerRecord* record = fquery_lua::handlerRecords().begin()->second;
    EXPECT_EQ(record->key(), static_cast<uint32_t>(key));
    EXPECT_EQ(record->useCount(), 2);

    Run("s:send('click')");
    EXPECT_EQ(Log(), "click@A click@B");

    // Never-bound functions, nil and false leave the table as it was.
    Run("s:unbind('click', g); s:unbind('click', nil); s:bind('click', nil); "
        "s:bind('click', false, true)");
    EXPECT_EQ(Number("entries()"), 2.0);
    EXPECT_EQ(fquery_lua::handlerRecords().size(), 1u);

    // The entries go with the last binding.
    Run("fQuery(a):unbind('click', f)");
    EXPECT_EQ(Number("entries()"), 2.0);
    EXPECT_EQ(record->useCount(), 1);
    Run("fQuery(b):unbind('click', f)");
    EXPECT_EQ(Number("entries()"), 0.0);
    EXPECT_TRUE(fquery_lua::handlerRecords().empty());
}

TEST_F(FQueryEventsLuaTest, ScriptsSendNamesValuesAndTheirOwnTouchEvents) {
    Run("function f(o, e)\n"
        "  local line = e.type .. ' ' .. e.targetName .. ' ' .. e.currentTarget:getName()\n"
        "  if e.value ~= nil then line = line .. ' ' .. tostring(e.value) end\n"
        "  if e.touchId ~= nil then\n"
        "    line = line .. string.format(' %d %g,%g %g,%g', e.touchId, e.globalX, e.globalY,\n"
        "                                 e.localX, e.localY)\n"
        "  end\n"
        "  note(line)\n"
        "end\n"
        "s = fQuery(a):add(b)\n"
        "for _, t in ipairs({'check', 'setBoolValue', 'setNumberValue', 'touchBegin'}) do\n"
        "  s:bind(t, f)\n"
        "end\n"
        "fQuery(stage):bind('check', f, true)");
    Run("s:check():value(true):value(2.5)");
    EXPECT_EQ(Log(),
              "check A stage check A A check B stage check B B "
              "setBoolValue A A true setBoolValue B B true "
              "setNumberValue A A 2.5 setNumberValue B B 2.5");

    // A touch made in Lua: its local point follows each current target.
    ClearLog();
    Run("e = TouchEvent(TouchBegin, 3, 110, 5)\n"
        "note(e.targetName .. ' ' .. tostring(e.target) .. ' ' .. tostring(e.currentTarget))\n"
        "s:send(e)");
    EXPECT_EQ(Log(), "none nil nil touchBegin A A 3 110,5 100,5 touchBegin B B 3 110,5 10,5");
    EXPECT_EQ(String("e.targetName"), "B");

    // The names of the touch events.
    EXPECT_EQ(String("table.concat({TouchBegin, TouchEnd, TouchCancel, TouchMove, "
                     "TouchPassiveMove, TouchRollOut, TouchRollOver}, ' ')"),
              "touchBegin touchEnd touchCancel touchMove touchPassiveMove rollout rollover");
}

TEST_F(FQueryEventsLuaTest, QueriesTakeTheFirstAnswerOrTheDefault) {
    // Handlers that do not answer leave the default; scripts see the query as a
    // plain event.
    Run("s = fQuery(a):add(b):bind('queryBoolValue', function(o, e) note(e.type) end)");
    EXPECT_EQ(String("s:queryBool(true)"), "true");
    EXPECT_EQ(String("s:queryNumber(5)"), "5");
    EXPECT_EQ(Log(), "queryBoolValue queryBoolValue");
    Run("s:unbindAll()");

    // Behaviours answer only an unanswered query and stop it there; the second
    // object still receives it.
    std::vector<std::string> asked;
    const auto answering = [&asked](bool answer) {
        return EventManager::Callback(
            [&asked, answer](FlashEvent& e) {
                auto& query = dynamic_cast<QueryEvent<bool>&>(e);
                asked.push_back(e.getCurrentTarget()->getName());
                if (!query.isAnswered()) {
                    query.answer(answer);
                    query.stopImmediatePropagation();
                }
            },
            77);
    };
    EventManager::getInstance().addHandler(D(a), "queryBoolValue", answering(false), false);
    EventManager::getInstance().addHandler(D(b), "queryBoolValue", answering(true), false);
    EXPECT_EQ(String("s:queryBool(true)"), "false");
    EXPECT_EQ(asked, (std::vector<std::string>{"A", "B"}));
    Run("s:unbindAll()");
}

TEST_F(FQueryEventsLuaTest, StoppingTheEventOnOneElementDoesNotKeepItFromTheNext) {
    Run("fQuery(a):bind('ping', function(o, e) note('A'); e:stopPropagation() end)\n"
        "fQuery(b):bind('ping', function(o, e) note('B'); e:stopImmediatePropagation() end)\n"
        "fQuery(stage):bind('ping', function() note('stage') end)\n"
        "fQuery(a):add(b):send('ping')");
    EXPECT_EQ(Log(), "A B");
    Run("fQuery(a):add(b):add(stage):unbindAll()");
}

TEST_F(FQueryEventsLuaTest, AHandlerWorksOnItsCurrentTargetAsTheCurrentObject) {
    Run("function f(o, e)\n"
        "  note(fQuery():get(0):getName() .. ' ' .. tostring(fQuery():get(0) == o))\n"
        "  fQuery():bind('pong', function() note('pong ' .. fQuery():get(0):getName()) end)\n"
        "end\n"
        "fQuery(a):add(b):bind('ping', f)");
    {
        fquery::CurrentObjectScope outside(D(stage));
        Run("fQuery(a):add(b):send('ping')\n"
            "note('after ' .. fQuery():get(0):getName())\n"
            "fQuery(b):send('pong')");
    }
    EXPECT_EQ(Log(), "A true B true after stage pong B");
    // Two functions, each on its own objects.
    EXPECT_EQ(fquery_lua::handlerRecords().size(), 3u);
    Run("fQuery(a):add(b):unbindAll()");
}

TEST_F(FQueryEventsLuaTest, HandlersThatUnbindOrRaiseLeaveEverythingConsistent) {
    struct Case {
        const char* name;
        const char* handler;
        // What is left bound afterwards: table entries and records.
        int entries;
        size_t records;
        bool raises;
    };
    const Case cases[] = {
        {"unbinds itself", "function f(o) note(o:getName()); fQuery(o):unbind('ping', f) end", 2, 1,
         false},
        {"unbinds all of its object", "function f(o) note(o:getName()); fQuery():unbindAll() end",
         0, 0, false},
        {"raises", "function f(o) note(o:getName()); error('handler failed') end", 4, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ReportRecorder reports;
        ClearLog();
        Run(std::string(c.handler) +
            "\n"
            "function g(o) note('g ' .. o:getName()) end\n"
            "s = fQuery(a):add(b):bind('ping', f)\n"
            "fQuery(b):bind('ping', g)\n"
            "ok, message = pcall(function() s:send('ping') end)");
        if (c.raises) {
            // The error stops the send on the first object and reaches the script.
            EXPECT_EQ(Log(), "A");
            EXPECT_EQ(String("ok"), "false");
            EXPECT_NE(String("message").find("handler failed"), std::string::npos);
            EXPECT_TRUE(reports.HasTitle("Lua error"));
        } else {
            EXPECT_EQ(Log(), "A B g B");
            EXPECT_EQ(String("ok"), "true");
        }
        EXPECT_EQ(Number("entries()"), c.entries);
        EXPECT_EQ(fquery_lua::handlerRecords().size(), c.records);
        EXPECT_EQ(fquery::currentObject, nullptr);
        EXPECT_EQ(lua_gettop(L), top);
        Run("s:unbindAll()");
    }
}

TEST_F(FQueryEventsLuaTest, ARaisingHandlerLeavesANativeDispatchAsLuaCallError) {
    Run("fQuery(a):bind('ping', function() error('native caller') end)");
    testsupport::ReportRecorder reports;
    FlashEvent event("ping", true);
    {
        fquery::CurrentObjectScope outside(D(stage));
        EXPECT_THROW(EventManager::getInstance().dispatch(D(a), event), fx::LuaCallError);
        EXPECT_EQ(fquery::currentObject, D(stage));
    }
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_TRUE(reports.HasTitle("Lua error"));
    Run("fQuery(a):unbindAll()");
}

TEST_F(FQueryEventsLuaTest, BindingAValueThatIsNoFunctionIsALuaError) {
    Run("ok, message = pcall(function() fQuery(a):bind('ping', 5) end)");
    EXPECT_EQ(String("ok"), "false");
    EXPECT_EQ(Number("entries()"), 0.0);
    EXPECT_FALSE(EventManager::getInstance().hasHandlers(D(a), "ping"));

    // A table entry a script wrote itself is no record's key: the function gets
    // a key of its own, and its release leaves no entry of it.
    Run("function f() note('f') end\n"
        "fquery_handlers[f] = 12345\n"
        "fQuery(a):bind('ping', f):send('ping')\n"
        "fQuery(a):unbind('ping', f)");
    EXPECT_EQ(Log(), "f");
    EXPECT_EQ(Number("entries()"), 0.0);
}

// A handler gets the sender's event, which most senders keep on their stack for the
// one dispatch: a value kept past it raises instead of reaching the dead event. An
// event made in Lua lives as long as its Lua value, and so do the handlers' values.
TEST_F(FQueryEventsLuaTest, AnEventKeptPastItsDispatchRaises) {
    Run("fQuery(a):bind('ping', function(o, e) keptEvent = e end)\n"
        "fQuery(a):send('ping')\n"
        "local errors = {}\n"
        "for _, use in ipairs({function() return keptEvent.type end,\n"
        "                      function() keptEvent:stopPropagation() end,\n"
        "                      function() return keptEvent.currentTarget end,\n"
        "                      function() fQuery(b):send(keptEvent) end}) do\n"
        "  errors[#errors + 1] = select(2, pcall(use))\n"
        "end\n"
        "message = table.concat(errors, '; ')\n"
        "fQuery(a):unbindAll()\n"
        "fQuery(a):bind(TouchBegin, function(o, e) keptEvent = e end)\n"
        "e = TouchEvent(TouchBegin, 4, 20, 5)\n"
        "fQuery(a):send(e)\n"
        "ok = keptEvent.touchId .. ' ' .. keptEvent.localX\n"
        "fQuery(a):unbindAll()\n"
        "keptEvent = nil");
    EXPECT_EQ(String("message"),
              "the event is gone (it lives only while it is sent); "
              "stopPropagation: the event is gone (it lives only while it is sent); "
              "the event is gone (it lives only while it is sent); "
              "send: the event is gone (it lives only while it is sent)");
    EXPECT_EQ(String("ok"), "4 10");
}

TEST_F(FQueryEventsLuaTest, TheCollectorReleasesTheRecordsOfADeadObject) {
    for (LiveSprite* object : {stage, a, b}) {
        AddRefIfAlive(D(object));
    }
    LiveLeaf* doomed = NewLeaf("doomed");
    SetGlobal("doomed", D(doomed));
    Run("function f() end\n"
        "fQuery(doomed):bind('ping', f):bind('pong', function() end)\n"
        "fQuery(a):bind('ping', f)\n"
        "doomed = nil");
    EXPECT_EQ(Number("entries()"), 4.0);
    Script::CollectGarbage();  // the selection that held the leaf
    FlashMarkSweep::collect();
    EXPECT_EQ(TheJournal().calls, std::vector<std::string>{"destroyed doomed"});
    // f stays bound on A; the other function is gone with its only object.
    EXPECT_EQ(Number("entries()"), 2.0);
    EXPECT_EQ(fquery_lua::handlerRecords().size(), 1u);
    Run("fQuery(a):unbindAll()");
    for (LiveSprite* object : {stage, a, b}) {
        ReleaseIfAlive(D(object));
    }
}

// An event made by a script lives as long as the script keeps it, past the objects
// it was sent to, however it was sent: once they are gone, its target, target name
// and current target raise as every value of a gone object does. Sent again, it
// reads its new objects.
TEST_F(FQueryEventsLuaTest, AnEventKeptPastItsObjectsRaisesAndCanBeSentAgain) {
    KeepFixtureObjectsAndReadEvents();
    enum class Way { Selection, ToTarget, Broadcast };
    struct Case {
        const char* name;
        Way way;
        // The object whose handler runs, and what the handler reads.
        const char* handlerOn;
        const char* read;
    };
    const Case cases[] = {
        {"sent to a selection", Way::Selection, "doomed", "doomed | doomed | doomed"},
        {"dispatched to its target", Way::ToTarget, "doomed", "doomed | doomed | doomed"},
        {"broadcast", Way::Broadcast, "inner", "doomed | doomed | inner"},
    };
    const std::string gone = std::string(kGone) + " | " + kGone + " | " + kGone;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        TheJournal().calls.clear();
        LiveSprite* doomed = NewSprite("doomed");
        S(doomed)->addChild(D(NewLeaf("inner")));
        SetGlobal("doomed", D(doomed));
        Run("inner = doomed:getChildAt(0)\n"
            "e = TouchEvent(TouchBegin, 1, 0, 0)\n"
            "fQuery(" +
            std::string(c.handlerOn) +
            "):bind(TouchBegin, function(o, ev) "
            "note(readEvent(ev)) end)");
        if (c.way == Way::Selection) {
            Run("fQuery(doomed):send(e)");
        } else {
            FlashEvent* event = nullptr;
            {
                std::lock_guard<std::recursive_mutex> lock(Script::LuaLock());
                event = luabind::object_cast<TouchEvent*>(luabind::globals(L)["e"]);
            }
            if (c.way == Way::ToTarget) {
                EventManager::getInstance().dispatchToTarget(D(doomed), *event);
            } else {
                EventManager::getInstance().broadcast(D(doomed), *event, false);
            }
        }
        EXPECT_EQ(Log(), c.read);

        Run("doomed, inner = nil, nil");
        CleanupAllCleanables();
        // (Only leaves write to the journal.)
        EXPECT_EQ(TheJournal().calls, std::vector<std::string>{"destroyed inner"});
        EXPECT_EQ(String("readEvent(e)"), gone);

        ClearLog();
        Run("fQuery(a):bind(TouchBegin, function(o, ev) note(readEvent(ev)) end):send(e)\n"
            "note(readEvent(e))\n"
            "fQuery(a):unbindAll()");
        EXPECT_EQ(Log(), "A | A | A A | A | A");
    }
}

// A delivery holds its objects until it ends: a handler that lets the collector run
// (as native code may) frees none of them under it, whatever the event's class
// and however it is sent, and the next collection after the delivery does.
TEST_F(FQueryEventsLuaTest, TheObjectsOfADeliveryOutliveACollectionInsideIt) {
    KeepFixtureObjectsAndReadEvents();
    // Every class a handler may get, dispatched to a child of A whose capture handler
    // takes the child out and collects.
    struct EventCase {
        const char* name;
        std::unique_ptr<FlashEvent> event;
    };
    EventCase events[6];
    events[0] = {"FlashEvent", std::make_unique<FlashEvent>("ping", true)};
    events[1] = {"BoolValueEvent", std::make_unique<ValueEvent<bool>>("ping", true)};
    events[2] = {"NumberValueEvent", std::make_unique<ValueEvent<double>>("ping", 2.5)};
    events[3] = {"query", std::make_unique<QueryEvent<bool>>("ping")};
    events[4] = {"TouchEvent", std::make_unique<TouchEvent>("ping", 1, 0.0f, 0.0f)};
    events[5] = {"ResizeEvent", std::make_unique<ResizeEvent>(1.0f, 1.0f, 2.0f, 2.0f)};
    for (EventCase& c : events) {
        SCOPED_TRACE(c.name);
        ClearLog();
        TheJournal().calls.clear();
        LiveLeaf* doomed = NewLeaf("doomed");
        S(a)->addChild(D(doomed));
        Run("fQuery(a):bind('" + c.event->getType() +
            "', function(o, ev)\n"
            "  o:Sprite():removeChild(ev.target)\n"
            "  collectDisplayObjects()\n"
            "  note(readEvent(ev))\n"
            "end, true)");
        EventManager::getInstance().dispatch(D(doomed), *c.event);
        EXPECT_EQ(Log(), "doomed | doomed | A");
        EXPECT_TRUE(TheJournal().calls.empty());
        CleanupAllCleanables();
        EXPECT_EQ(TheJournal().calls, std::vector<std::string>{"destroyed doomed"});
        Run("fQuery(a):unbindAll()");
    }

    // Sent to its target alone, an object whose own handler lets it go.
    ClearLog();
    TheJournal().calls.clear();
    LiveLeaf* doomed = NewLeaf("doomed");
    S(a)->addChild(D(doomed));
    SetGlobal("doomed", D(doomed));
    Run("fQuery(doomed):bind('ping', function(o, ev)\n"
        "  a:Sprite():removeChild(o)\n"
        "  collectDisplayObjects()\n"
        "  note(readEvent(ev) .. ' | ' .. o:getName())\n"
        "end)\n"
        "doomed = nil");
    FlashEvent ping("ping", false);
    EventManager::getInstance().dispatchToTarget(D(doomed), ping);
    EXPECT_EQ(Log(), "doomed | doomed | doomed | doomed");

    // A broadcast: the first handler lets the other child go, whose handler still
    // runs, on its live object.
    ClearLog();
    LiveSprite* parent = NewSprite("parent");
    S(parent)->addChild(D(NewLeaf("x")));
    S(parent)->addChild(D(NewLeaf("y")));
    S(a)->addChild(D(parent));
    SetGlobal("parent", D(parent));
    Run("local x, y = parent:getChildAt(0), parent:getChildAt(1)\n"
        "fQuery(x):add(y):bind('ping', function(o)\n"
        "  note(o:getName())\n"
        "  parent:Sprite():removeChild(o == x and y or x)\n"
        "  collectDisplayObjects()\n"
        "end)");
    FlashEvent broadcast("ping", false);
    EventManager::getInstance().broadcast(D(parent), broadcast, false);
    EXPECT_EQ(String("(function() table.sort(log); return table.concat(log, ' ') end)()"), "x y");

    // The child that removeChild hands back, whose "removed" handler collects.
    ClearLog();
    LiveLeaf* removed = NewLeaf("removed");
    S(a)->addChild(D(removed));
    SetGlobal("removed", D(removed));
    Run("fQuery(removed):bind('removed', function() collectDisplayObjects() end)\n"
        "note(a:Sprite():removeChild(removed):getName())\n"
        "removed = nil");
    EXPECT_EQ(Log(), "removed");

    Run("parent = nil");
    S(a)->removeChild(D(parent));
    CleanupAllCleanables();
    std::vector<std::string> destroyed = TheJournal().calls;
    std::sort(destroyed.begin(), destroyed.end());
    EXPECT_EQ(destroyed, (std::vector<std::string>{"destroyed doomed", "destroyed removed",
                                                   "destroyed x", "destroyed y"}));
}

// Selection operations hold what they work on across the scripts they run (a
// loop's action, a predicate, the handlers of the moves they make): a script that
// lets the collector run there frees none of it under them.
TEST_F(FQueryEventsLuaTest, SelectionOperationsHoldTheirObjectsAcrossTheirScripts) {
    KeepFixtureObjectsAndReadEvents();
    struct Case {
        const char* name;
        const char* script;
        const char* log;
    };
    // Each starts with a sprite p under A holding a leaf x.
    const Case cases[] = {
        {"apply: the current object, taken out of the selection",
         "local s = fQuery(x)\n"
         "s:apply(function(o)\n"
         "  s:clear(); p:Sprite():removeChild(o); collectDisplayObjects()\n"
         "  note(fQuery():get(0):getName())\n"
         "end)",
         "x"},
        {"closest: the ancestor given to the predicate",
         "fQuery(x):closest(function(o)\n"
         "  if o == p then a:Sprite():removeChild(p); p:Sprite():removeChild(x) end\n"
         "  collectDisplayObjects()\n"
         "  note(o:getName())\n"
         "end)",
         "x p"},
        {"wrap: the parent, across the element's removal",
         "fQuery(x):bind('removed', function()\n"
         "  a:Sprite():removeChild(p); collectDisplayObjects(); note('removed')\n"
         "end)\n"
         "note(fQuery(x):wrap():get(0):getParent():getParent():getName())",
         "removed p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        LiveSprite* p = NewSprite("p");
        S(p)->addChild(D(NewLeaf("x")));
        S(a)->addChild(D(p));
        SetGlobal("p", D(p));
        Run("x = p:getChildAt(0)\n" + std::string(c.script) + "\np, x = nil, nil");
        EXPECT_EQ(Log(), c.log);
        S(a)->removeChild(D(p));
        CleanupAllCleanables();
    }
}

}  // namespace

// Messages, variable sets, the message queues and the Lua message handlers.
#include <boost/variant/get.hpp>

#include "Core/KeyScripts.h"
#include "Core/MessageManager.h"
#include "ScriptFixture.h"
#include "Support/ReportRecorder.h"

namespace scripttest {
namespace {

using MessageTest = ScriptTest;

// Each "post:" prefix costs one ProcessPosted call before the message reaches the main queue, and
// the prefix is stripped on the way. A publisher without that exact prefix goes straight in, even
// "post" and "postal". For example, "post:post:click" becomes "post:click" after the first frame
// and "click" after the second. "post:" arrives with an empty publisher.
TEST_F(MessageTest, PostedMessagesAgeOnePrefixPerFrame) {
    struct Case {
        const char* publisher;
        int framesUntilArrival;  // 0: straight into the main queue
        const char* arrives;
    } cases[] = {
        {"click", 0, "click"},           {"post", 0, "post"},
        {"postal", 0, "postal"},         {"post:click", 1, "click"},
        {"post:post:click", 2, "click"}, {"post:", 1, ""},
        {"post:post:", 2, ""},
    };
    Core::MessageManagerImpl manager;
    for (const Case& c : cases) {
        manager.putMessage(Message(c.publisher));
        int frames = 0;
        // The loop stops after five frames, so a message that never arrives fails the assertion
        // below instead of looping forever.
        while (!manager.HasMessages() && frames < 5) {
            manager.ProcessPosted();
            ++frames;
        }
        // This is an ASSERT so that PopMessage is never reached when nothing arrived.
        ASSERT_TRUE(manager.HasMessages()) << c.publisher;
        EXPECT_EQ(frames, c.framesUntilArrival) << c.publisher;
        // Popping the one arrival leaves the manager empty for the next case, so the cases do not
        // see each other's messages.
        EXPECT_EQ(manager.PopMessage().getPublisher(), c.arrives) << c.publisher;
    }
}

// All five go in before a single ProcessPosted. "a" and "b" both lose their one prefix in that
// frame and are appended after the direct messages, with the later-posted "b" ahead of "a".
TEST_F(MessageTest, MainQueueIsFirstInFirstOutAndDeferredEnterNewestFirst) {
    Core::MessageManagerImpl manager;
    manager.putMessage(Message("post:a"));
    manager.putMessage(Message("post:b"));
    manager.putMessage(Message("one"));
    manager.putMessage(Message("two"));
    manager.putMessage(Message("three"));
    manager.ProcessPosted();
    std::vector<std::string> popped;
    while (manager.HasMessages()) {
        popped.push_back(manager.PopMessage().getPublisher());
    }
    // The main queue pops in arrival order ("one", "two", "three"), then come the deferred ones,
    // newest first.
    EXPECT_EQ(popped, (std::vector<std::string>{"one", "two", "three", "b", "a"}));
    manager.putMessage(Message("x"));
    manager.putMessage(Message("post:y"));
    // ClearAll empties the deferred messages as well as the main queue. The following
    // ProcessPosted therefore has no "post:y" to deliver.
    manager.ClearAll();
    manager.ProcessPosted();
    EXPECT_FALSE(manager.HasMessages());
}

TEST_F(MessageTest, VariableSetReads) {
    VariableSet set;
    set.setFloat("f", 1.5f);
    set.setInt("i", 3);
    // Writing a name again replaces its value, and with setString its kind too, so "i" ends up
    // holding a string.
    set.setInt("i", 4);
    set.setString("i", "replaced");
    EXPECT_EQ(set.getString("i"), "replaced");
    // A getter of the wrong kind does not convert: it throws boost::bad_get from the stored
    // variant.
    EXPECT_THROW(set.getInt("f"), boost::bad_get);

    testsupport::ReportRecorder rec;
    // A missing name reads as false and is reported once, with the failing check's text as the
    // message.
    EXPECT_FALSE(set.getBool("missing"));
    EXPECT_TRUE(rec.HasMessage("findName(varName)"));
    // The failed read leaves the name behind, so findName now finds it. The repeat read below
    // therefore reports nothing and the count stays at 1.
    EXPECT_TRUE(set.findName("missing"));
    EXPECT_FALSE(set.getBool("missing"));
    EXPECT_EQ(rec.Count(), 1u);
    // A different missing name adds a second report and reads as 0.
    EXPECT_EQ(set.getInt("alsoMissing"), 0);
    EXPECT_EQ(rec.Count(), 2u);
    set.eraseName("missing");
    EXPECT_FALSE(set.findName("missing"));
}

TEST_F(MessageTest, TextForms) {
    Message message("click", "data", 7);
    // With no variables set, the text has no VariableSet part.
    EXPECT_EQ(message.ToString(), "Message(\"click\", \"data\", 7)");
    VariableSet& vars = message.getVariables();
    vars.setBool("b", true);
    vars.setFloat("f", 0.1f);
    vars.setColor("c", Color(1, 2, 3, 4));
    vars.setPoint("p", IPoint(-1, 2));
    vars.setFPoint("q", FPoint(0.5f, 2.0f));
    vars.setString("s", "text");
    // The variables print in name order, each followed by ", ", the last included. The Color
    // prints only its first three parts, and 0.1f prints as the double it widens to. To sets the
    // target layer and returns the message, so it can be chained.
    EXPECT_EQ(message.To("layer").ToString(),
              "Message(\"click\", \"data\", 7, VariableSet(b = true, c = Color(1,2,3), "
              "f = 0.1000000014901161, p = IPoint(-1,2), q = FPoint(0.5,2), s = text, ))");
    EXPECT_EQ(message.getTargetLayer(), "layer");
    EXPECT_TRUE(message.is("click", "data"));
    EXPECT_FALSE(message.is("click", "other"));

    // A string that holds the mark of a cut is no cut: the set's text goes on.
    VariableSet marked;
    marked.setString("a", "x\xE2\x80\xA6 y");
    marked.setInt("b", 1);
    EXPECT_EQ(marked.ToString(), "VariableSet(a = x\xE2\x80\xA6 y, b = 1, )");

    // Strings show as they are, inner newlines and all.
    VariableSet lines;
    lines.setString("s", "one\ntwo");
    EXPECT_EQ(lines.ToString(), "VariableSet(s = one\ntwo, )");
    EXPECT_EQ(Message("pub\nlisher", "da\nta", 3).ToString(),
              "Message(\"pub\nlisher\", \"da\nta\", 3)");

    testsupport::ReportRecorder rec;
    VariableSet vectors;
    vectors.setVector3("v", math::Vector3(1, 2, 3));
    // A Vector3 has no text form. It prints as "?" and raises a report whose message is "false".
    EXPECT_EQ(vectors.ToString(), "VariableSet(v = ?, )");
    EXPECT_TRUE(rec.HasMessage("false"));
}

TEST_F(MessageTest, LuaValuesInVariableSets) {
    // All of this runs through the Lua bindings: a table stored with setLuaObject is read back
    // through getLuaObject, To chains, and tostring gives ToString's text. getInt on an entry
    // holding a Lua object raises a Lua error, which pcall catches, so typeError is not nil.
    RunLua(
        "local m = Message('withTable', 'd', 3)\n"
        "m:getVariables():setLuaObject('t', {answer = 42})\n"
        "m:getVariables():setInt('n', 5)\n"
        "luaAnswer = m:getVariables():getLuaObject('t').answer\n"
        "luaN = m:getVariables():getInt('n')\n"
        "chained = m:To('top'):getTargetLayer()\n"
        "messageText = tostring(Message('p', 'd', 1))\n"
        "ok, typeError = pcall(function() return m:getVariables():getInt('t') end)");
    EXPECT_EQ(GlobalNumber("luaAnswer"), 42);
    EXPECT_EQ(GlobalNumber("luaN"), 5);
    EXPECT_EQ(GlobalString("chained"), "top");
    EXPECT_EQ(GlobalString("messageText"), "Message(\"p\", \"d\", 1)");
    EXPECT_FALSE(GlobalIsNil("typeError"));
}

// A Lua value in a set, and so in a message's set, shows as Lua's tostring gives it,
// whatever its kind.
TEST_F(MessageTest, ALuaValueInASetShowsAsTostringGivesIt) {
    const char* const values[] = {
        "'words'",
        "0.1",
        "-7",
        "true",
        "{1, 2}",
        "function() end",
        "coroutine.create(function() end)",
        "setmetatable({}, {__tostring = function() return 'own text' end})",
        "VariableSet()",
        "'x\\226\\128\\166 y'",  // holds the mark of a cut
        "'one\\ntwo'",
        "setmetatable({}, {__tostring = function() return 'first\\nsecond' end})",
    };
    for (const char* value : values) {
        SCOPED_TRACE(value);
        // Each value goes both into a bare set and into a message's set. The expected text is
        // built in Lua from tostring(value), so the comparison also holds for kinds whose text
        // carries an address, such as tables, functions and threads.
        RunLua("local value = " + std::string(value) +
               "\n"
               "local set = VariableSet()\n"
               "set:setLuaObject('v', value)\n"
               "local message = Message('p', 'd', 1)\n"
               "message:getVariables():setLuaObject('v', value)\n"
               "setText, setWant = tostring(set), 'VariableSet(v = ' .. tostring(value) .. ', )'\n"
               "messageText = tostring(message)\n"
               "messageWant = 'Message(\"p\", \"d\", 1, ' .. setWant .. ')'");
        EXPECT_EQ(GlobalString("setText"), GlobalString("setWant"));
        EXPECT_EQ(GlobalString("messageText"), GlobalString("messageWant"));
    }
    // The globals are cleared so that later tests start without them.
    RunLua("setText, setWant, messageText, messageWant = nil");
}

// The set is the message's own, changed in place: its value keeps the message's
// value, so that the set outlives neither.
TEST_F(MessageTest, TheVariablesOfAMessageKeepTheMessageAlive) {
    // In the first chunk only the set of a temporary message is kept. After a full collection the
    // set still reads and writes. In the second chunk a value set through one getVariables call
    // shows in the text from another, so both calls reach the same set.
    RunLua(
        "local vs = Message('a', 'b'):getVariables()\n"
        "collectgarbage('collect')\n"
        "vs:setInt('a', 1)\n"
        "keptVariable = vs:getInt('a')\n"
        "local m = Message('c', 'd')\n"
        "m:getVariables():setInt('n', 2)\n"
        "keptText = tostring(m:getVariables())");
    EXPECT_EQ(GlobalNumber("keptVariable"), 1);
    EXPECT_EQ(GlobalString("keptText"), "VariableSet(n = 2, )");
    RunLua("keptVariable, keptText = nil, nil");
}

// luabind destroys a message right after its finalizer, whatever still depends on
// its value: a set the finalizer kept answers every use with a Lua error. A message
// the script drops is collected as before, with or without its set.
TEST_F(MessageTest, AVariableSetKeptPastItsMessageRaises) {
    struct Case {
        const char* name;
        const char* setUp;
        const char* drop;
        // The finalizers run: the dropped message's, and with a finalizer on the
        // class also that of the message dropped with its set.
        int finalized;
    };
    // In the subclass case only the Note's finalizer runs, which gives a count of 1. With
    // __finalize set on Message itself, the message dropped later with its set is finalized too,
    // which gives 2.
    const Case cases[] = {
        {"a Lua subclass's finalizer",
         "class 'Note'(Message)\n"
         "function Note:__init() Message.__init(self, 'a', 'b') end\n"
         "function Note:__finalize() finalized = finalized + 1; kept = self:getVariables() end",
         "Note()", 1},
        {"a finalizer set on the class",
         "Message.__finalize = function(m) finalized = finalized + 1; kept = m:getVariables() end",
         "Message('a', 'b')", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Collecting runs the finalizer, which stores the doomed message's set in kept. Each use
        // of kept then goes through pcall, and the error texts are joined. Then a message and its
        // set are dropped and collected normally. Clearing Message.__finalize keeps the class
        // finalizer from reaching the next case or later tests.
        RunLua(std::string("finalized = 0\n") + c.setUp + "\n" + c.drop +
               "\n"
               "collectgarbage('collect')\n"
               "local uses = {function() kept:setInt('a', 1) end,\n"
               "              function() return kept:getInt('a') end,\n"
               "              function() return tostring(kept) end}\n"
               "local errors = {}\n"
               "for _, use in ipairs(uses) do errors[#errors + 1] = select(2, pcall(use)) end\n"
               "keptErrors = table.concat(errors, '; ')\n"
               "kept = nil\n"
               "local m = Message('c', 'd')\n"
               "local vs = m:getVariables()\n"
               "m, vs = nil, nil\n"
               "collectgarbage('collect')\n"
               "Message.__finalize = nil");
        // Each error names the method it came from (setInt, getInt or __tostring), followed by the
        // same reason.
        EXPECT_EQ(GlobalString("keptErrors"),
                  "setInt: the message is gone (its variables went with it); "
                  "getInt: the message is gone (its variables went with it); "
                  "__tostring: the message is gone (its variables went with it)");
        EXPECT_EQ(GlobalNumber("finalized"), c.finalized);
    }
    RunLua("finalized, keptErrors = nil, nil");
}

TEST_F(MessageTest, LuaHandlerCallsTheGlobalFunctionAndReportsErrors) {
    RunLua("function onLayerMessage(m) handled = m:getPublisher() .. '/' .. m:getData() end");
    // LuaHandlerFunc calls the global function of that name with the message.
    boost::intrusive_ptr<MessageFunc> handler(new LuaHandlerFunc("onLayerMessage"));
    handler->Call(Message("pressed", "ok"));
    EXPECT_EQ(GlobalString("handled"), "pressed/ok");

    // The plain handler from Create must take a message without raising.
    MessageFunc::Create()->Call(Message("ignored"));

    // Missing, or refused by globals in the strict style: reported with its name.
    boost::intrusive_ptr<MessageFunc> missing(new LuaHandlerFunc("noSuchHandler"));
    // The handler is called under two global setups. In the first, the lookup simply finds nil; in
    // the second, the lookup itself raises. Either way there must be one "Lua error" report and a
    // log line that names the handler.
    for (const char* globals :
         {"setmetatable(_G, nil)",
          "setmetatable(_G, {__index = function(t, k) error('undefined global ' .. k, 2) end})"}) {
        SCOPED_TRACE(globals);
        RunLua(globals);
        ClearLog();
        testsupport::ReportRecorder rec;
        missing->Call(Message("pressed"));
        EXPECT_TRUE(rec.HasTitle("Lua error"));
        bool logged = false;
        for (const std::string& line : LogLines()) {
            // rfind from position 0 that returns 0 tests whether the line starts with the prefix.
            logged |= line.rfind("LUA: Error in call \"noSuchHandler\": ", 0) == 0;
        }
        EXPECT_TRUE(logged);
    }
    // Plain globals are restored so that the strict metatable does not reach the code below.
    RunLua("setmetatable(_G, nil)");

    // An error from deep inside the handler: one report, whose trace holds the
    // handler's own frames and locals, and the log line.
    RunLua(
        "function onDeep(m)\n"
        "  local seen = m:getPublisher()\n"
        "  local function inner() error('deep') end\n"
        "  inner()\n"
        "end");
    ClearLog();
    testsupport::ReportRecorder rec;
    boost::intrusive_ptr<MessageFunc>(new LuaHandlerFunc("onDeep"))->Call(Message("pressed"));
    ASSERT_EQ(rec.Count(), 1u);
    // The chunk name is [string ""], and 3 is the chunk line where inner calls error.
    EXPECT_EQ(rec.Last().message, "[string \"\"]:3: deep");
    const std::string& text = rec.Last().text;
    EXPECT_NE(text.find("[string \"\"](3): inner"), std::string::npos) << text;
    EXPECT_NE(text.find("[string \"\"](4): \n  > m = Message(\"pressed\""), std::string::npos)
        << text;
    EXPECT_NE(text.find("  > seen = \"pressed\""), std::string::npos) << text;
    EXPECT_TRUE(Logged("LUA: Error in call \"onDeep\": [string \"\"]:3: deep"));
    RunLua("onDeep = nil");
}

TEST_F(MessageTest, KeyScriptsRunTheBoundCode) {
    Core::KeyScripts scripts;
    // Scripts are indexed by key code, here both by a character and by a number.
    scripts['Q'] = "keyPressed = (keyPressed or 0) + 1";
    scripts[90] = "zPressed = true";
    Core::RunKeyScript(scripts, 'Q');
    Core::RunKeyScript(scripts, 'Q');
    // Keys with no script, or outside the slots, must do nothing rather than fail.
    Core::RunKeyScript(scripts, 'A');  // unbound
    Core::RunKeyScript(scripts, 91);   // no slot
    Core::RunKeyScript(scripts, -81);  // no slot
    Core::RunKeyScript(scripts, 90);
    // 'Q' ran twice, so its counter reads 2. Key 90's script ran once.
    EXPECT_EQ(GlobalNumber("keyPressed"), 2);
    EXPECT_FALSE(GlobalIsNil("zPressed"));
}

}  // namespace
}  // namespace scripttest

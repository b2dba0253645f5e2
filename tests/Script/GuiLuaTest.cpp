// The Lua classes "Widget" and "Layer": methods, properties and the flag constants.
#include <cstdint>
#include <string>
#include <vector>

#include <luabind/luabind.hpp>
#include <rapidxml/rapidxml.hpp>

#include "Core/GUIManager.h"
#include "Core/Message.h"
#include "Core/Screen.h"
#include "Core/Script.h"
#include "Core/WidgetFactory.h"
#include "GUI/Widget.h"
#include "Layer/Layer.h"
#include "ScriptFixture.h"
#include "Support/ReportRecorder.h"

namespace scripttest {
namespace {

// Factory callback for widget elements read from layer XML. The name attribute is optional and
// gives an empty name when absent, and the element itself is passed on to the widget.
GUI::Widget* CreatePlainWidget(rapidxml::xml_node<char>* elem) {
    rapidxml::xml_attribute<char>* name = elem->first_attribute("name");
    return new GUI::Widget(name ? name->value() : "", elem);
}

TEST_F(ScriptTest, WidgetAndLayerFromLua) {
    // rapidxml parses in place, so it needs a writable, null-terminated copy of the text.
    std::vector<char> text;
    const std::string xml = "<Layer name='menu'/>";
    text.assign(xml.begin(), xml.end());
    text.push_back('\0');
    rapidxml::xml_document<char> doc;
    doc.parse<0>(text.data());
    Layer::HardPtr layer(new Layer(doc.first_node()));
    GUI::Widget* panel = new GUI::Widget("panel");
    GUI::Widget* ok = new GUI::Widget("ok");
    // "ok" is a child of the panel and is also added to the layer directly, so the layer's lookup
    // by name finds both.
    panel->AddChild(ok);
    layer->AddWidget(panel);
    layer->AddWidget(ok);
    // After the script moves the panel to (100, 200), the test expects clientRect.x to be 100 and
    // the centre y to be 215, that is 200 plus half of the height 30.
    panel->setClientRect(IRect(10, 20, 40, 30));

    // Lua gets a raw pointer while the HardPtr keeps the layer alive. The script clears testLayer
    // at the end, so no Lua reference outlives the layer.
    luabind::globals(Lua())["testLayer"] = layer.get();
    RunLua(
        "local w = testLayer:getWidget('panel')\n"
        "layerName = testLayer.name\n"
        "widgetName = w.name\n"
        "childName = w:getChild('ok').name\n"
        "missing = testLayer:getWidget('none')\n"
        "w:setPosition(IPoint(100, 200))\n"
        "w.initPosition = IPoint(3, 4)\n"
        "rectX = w.clientRect.x\n"
        "parentX = w:getChild('ok'):getParentPosition().x\n"
        "centerY = w:GetCenterPosition().y\n"
        "w:setVisible(false)\n"
        "testLayer:SetFlags(Layer.DISABLE_DRAW + Layer.DISABLE_UPDATE)\n"
        "testLayer.angleZ = 45\n"
        "testLayer.inputDisabled = true\n"
        "exists = testLayer:IsWidgetExists('ok') and 1 or 0\n"
        "first = testLayer:GetFirstWidget().name\n"
        "queried = w:QueryState(Message('x')):getPublisher()\n"
        "testLayer = nil\n");
    EXPECT_EQ(GlobalString("layerName"), "menu");
    EXPECT_EQ(GlobalString("widgetName"), "panel");
    EXPECT_EQ(GlobalString("childName"), "ok");
    EXPECT_TRUE(GlobalIsNil("missing"));
    EXPECT_EQ(GlobalNumber("rectX"), 100);
    // The child's parent position follows the panel's new position of 100.
    EXPECT_EQ(GlobalNumber("parentX"), 100);
    EXPECT_EQ(GlobalNumber("centerY"), 215);
    EXPECT_EQ(GlobalNumber("exists"), 1);
    EXPECT_EQ(GlobalString("first"), "panel");
    EXPECT_EQ(GlobalString("queried"), "");
    EXPECT_EQ(panel->initPosition, IPoint(3, 4));
    EXPECT_FALSE(panel->isVisible());
    // 3 is DISABLE_DRAW (1) plus DISABLE_UPDATE (2), the values the read-only test below checks.
    EXPECT_EQ(layer->GetFlags(), 3);
    EXPECT_FLOAT_EQ(layer->angleZ, 45.0f);
    EXPECT_TRUE(layer->inputDisabled);
}

TEST_F(ScriptTest, VariableSetsCarryWidgetsBothWays) {
    GUI::Widget::HardPtr button(new GUI::Widget("button"));
    luabind::globals(Lua())["testWidget"] = button.get();
    RunLua(
        "local set = VariableSet()\n"
        "set:setWidget('target', testWidget)\n"
        "got = set:getWidget('target').name\n"
        "text = tostring(set)\n"
        "sent = Message('click')\n"
        "sent:getVariables():setWidget('sender', testWidget)\n"
        "set:setWidget('target', nil)\n"
        "cleared = set:getWidget('target')\n"
        "clearedText = tostring(set)\n"
        "testWidget = nil\n");
    EXPECT_EQ(GlobalString("got"), "button");
    // tostring lists each entry with the widget's address in decimal and its name. Once the widget
    // is set to nil the entry stays listed, now showing NULL.
    EXPECT_EQ(GlobalString("text"),
              "VariableSet(target = GUI::Widget*(" +
                  std::to_string(reinterpret_cast<std::uintptr_t>(button.get())) +
                  "name=button), )");
    EXPECT_TRUE(GlobalIsNil("cleared"));
    EXPECT_EQ(GlobalString("clearedText"), "VariableSet(target = GUI::Widget*(NULL), )");
    // The engine reads what the script stored, and the script what the engine did.
    Message sent = luabind::object_cast<Message>(luabind::globals(Lua())["sent"]);
    EXPECT_EQ(sent.getVariables().getWidget("sender"), button.get());
    Message reply("reply");
    reply.getVariables().setWidget("from", button.get());
    luabind::globals(Lua())["reply"] = reply;
    RunLua(
        "fromName = reply:getVariables():getWidget('from').name\n"
        "reply = nil\n"
        "sent = nil\n");
    EXPECT_EQ(GlobalString("fromName"), "button");
    // A missing name is reported and reads as no widget.
    testsupport::ReportRecorder rec;
    RunLua("missing = VariableSet():getWidget('nobody')");
    EXPECT_TRUE(GlobalIsNil("missing"));
    // The lookup of an unknown name reports the failed check text and returns no widget.
    EXPECT_TRUE(rec.HasMessage("findName(varName)"));
}

// The layer's Script element names a Lua function. The expectation shows Init, an accepted message
// and Deinit each calling it, with publisher and data "Layer/Init", "Click/ok" and "Layer/Deinit".
// The function has to exist before Init runs.
TEST_F(ScriptTest, LayerScriptHandlerCallsLuaFunction) {
    std::vector<char> text;
    const std::string xml = "<Layer name='menu'><Script>OnMenuMessage</Script></Layer>";
    text.assign(xml.begin(), xml.end());
    text.push_back('\0');
    rapidxml::xml_document<char> doc;
    doc.parse<0>(text.data());
    Layer::HardPtr layer(new Layer(doc.first_node()));
    RunLua(
        "seen = ''\n"
        "function OnMenuMessage(m) seen = seen .. m:getPublisher() .. '/' .. m:getData() .. ' ' "
        "end\n");
    layer->Init();
    layer->AcceptMessage(Message("Click", "ok"));
    layer->Deinit();
    EXPECT_EQ(GlobalString("seen"), "Layer/Init Click/ok Layer/Deinit ");
}

TEST_F(ScriptTest, ReadOnlyPropertiesAndLayerConstants) {
    // The widget type must be registered before LoadLayers so the PlainWidget element becomes a
    // widget.
    RegisterWidgetType("PlainWidget", &CreatePlainWidget);
    WriteScript("gui/readonly.xml",
                "<Layers><Layer name='ro'><Controls><PlainWidget name='w'/></Controls></Layer>"
                "</Layers>");
    RunLua(
        "GUI:LoadLayers('gui/readonly.xml')\n"
        "local layer = GUI:getLayer('ro')\n"
        "drawFlag = Layer.DISABLE_DRAW\n"
        "updateFlag = Layer.DISABLE_UPDATE\n"
        "nameOk = pcall(function() layer.name = 'other' end) and 1 or 0\n"
        "local w = layer:getWidget('w')\n"
        "positionOk = pcall(function() w.position = IPoint(1, 2) end) and 1 or 0\n"
        "scaleOk = pcall(function() layer.scale = 2 end) and 1 or 0\n"
        "loaded = GUI:isLayerLoaded('ro') and 1 or 0\n"
        "missing = GUI:getLayer('none')\n");
    EXPECT_EQ(GlobalNumber("drawFlag"), 1);
    EXPECT_EQ(GlobalNumber("updateFlag"), 2);
    EXPECT_EQ(GlobalNumber("nameOk"), 0);
    EXPECT_EQ(GlobalNumber("positionOk"), 0);
    EXPECT_EQ(GlobalNumber("scaleOk"), 1);
    EXPECT_EQ(GlobalNumber("loaded"), 1);
    EXPECT_TRUE(GlobalIsNil("missing"));
    Layer* layer = Core::GUIManager::Instance().getLayer("ro");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->name, "ro");
    EXPECT_FLOAT_EQ(layer->scale, 2.0f);
    EXPECT_EQ(layer->getWidget("w")->position, IPoint(0, 0));
    // The GUI manager is shared, so its layers are unloaded before the next test.
    Core::GUIManager::Instance().UnloadAll();
}

// A publisher of the form "lua:Name" calls that Lua function directly. The message keeps the full
// publisher, hence "lua:lua:OnRouted/a". An untargeted Click reaches only the top layer, "high",
// and To('low') reaches the lower one. calls is reset after the pushes so only the three routed
// messages are counted.
TEST_F(ScriptTest, ScreenRoutesMessagesToLuaFunctionsAndLayerScripts) {
    WriteScript("gui/routing.xml",
                "<Layers><Layer name='low'><Script>OnLow</Script></Layer>"
                "<Layer name='high'><Script>OnHigh</Script></Layer></Layers>");
    RunLua(
        "calls = ''\n"
        "function OnLow(m) calls = calls .. 'low:' .. m:getData() .. ' ' end\n"
        "function OnHigh(m) calls = calls .. 'high:' .. m:getData() .. ' ' end\n"
        "function OnRouted(m) calls = calls .. 'lua:' .. m:getPublisher() .. '/' .. m:getData() "
        ".. ' ' end\n"
        "GUI:LoadLayers('gui/routing.xml')\n"
        "Screen:pushLayer('low')\n"
        "Screen:pushLayer(GUI:getLayer('high'))\n"
        "calls = ''\n"
        "Screen:ProcessMessage(Message('lua:OnRouted', 'a'))\n"
        "Screen:ProcessMessage(Message('Click', 'b'))\n"
        "Screen:ProcessMessage(Message('Click', 'c'):To('low'))\n"
        "top = Screen:GetTopLayer().name\n"
        "count = Screen:getLayersCount()\n"
        "accessible = Screen:isLayerAccessible('low') and 1 or 0\n");
    EXPECT_EQ(GlobalString("calls"), "lua:lua:OnRouted/a high:b low:c ");
    EXPECT_EQ(GlobalString("top"), "high");
    EXPECT_EQ(GlobalNumber("count"), 2);
    // 'low' reads as not accessible while 'high' lies above it.
    EXPECT_EQ(GlobalNumber("accessible"), 0);

    // A function that does not exist: the error is reported with its text, and the
    // routing goes on.
    {
        testsupport::ReportRecorder rec;
        // The log is cleared first so the scan below sees only lines from this call.
        ClearLog();
        Core::ScreenImpl::Instance().ProcessMessage(Message("lua:NoSuchHandler", "x"));
        EXPECT_TRUE(rec.HasTitle("Lua error"));
        bool logged = false;
        for (const std::string& line : LogLines()) {
            logged =
                logged || line.find("LUA: Error in call \"NoSuchHandler\": ") != std::string::npos;
        }
        EXPECT_TRUE(logged);
    }
    // The screen stack is emptied before the layers it holds are unloaded.
    Core::ScreenImpl::Instance().Clear();
    Core::GUIManager::Instance().UnloadAll();
}

}  // namespace
}  // namespace scripttest

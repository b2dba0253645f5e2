// The Lua classes "Widget" and "Layer": methods, properties and the flag constants.
#include <vector>

#include <luabind/luabind.hpp>
#include <rapidxml/rapidxml.hpp>

#include "Core/Script.h"
#include "GUI/Widget.h"
#include "Layer/Layer.h"
#include "ScriptFixture.h"

namespace scripttest {
namespace {

TEST_F(ScriptTest, WidgetAndLayerFromLua) {
    std::vector<char> text;
    const std::string xml = "<Layer name='menu'/>";
    text.assign(xml.begin(), xml.end());
    text.push_back('\0');
    rapidxml::xml_document<char> doc;
    doc.parse<0>(text.data());
    Layer::HardPtr layer(new Layer(doc.first_node()));
    GUI::Widget* panel = new GUI::Widget("panel");
    GUI::Widget* ok = new GUI::Widget("ok");
    panel->AddChild(ok);
    layer->AddWidget(panel);
    layer->AddWidget(ok);
    panel->setClientRect(IRect(10, 20, 40, 30));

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
    EXPECT_EQ(GlobalNumber("parentX"), 100);
    EXPECT_EQ(GlobalNumber("centerY"), 215);
    EXPECT_EQ(GlobalNumber("exists"), 1);
    EXPECT_EQ(GlobalString("first"), "panel");
    EXPECT_EQ(GlobalString("queried"), "");
    EXPECT_EQ(panel->initPosition, IPoint(3, 4));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(layer->GetFlags(), 3);
    EXPECT_FLOAT_EQ(layer->angleZ, 45.0f);
    EXPECT_TRUE(layer->inputDisabled);
}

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

}  // namespace
}  // namespace scripttest

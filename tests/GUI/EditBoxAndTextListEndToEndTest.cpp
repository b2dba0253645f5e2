// The edit box and the text list driven from Lua in a layer on the screen: a
// script thread registers the box's change callback and ends, keys typed through
// the screen reach the box, Enter's "Ok" reaches the layer's handler, and Lua
// fills, selects and scrolls the list and reads it back through QueryState.
#include <gtest/gtest.h>

#include "ActiveRecorderWidget.h"
#include "Core/Script.h"
#include "GUI/EditBox.h"
#include "GUI/TextList.h"
#include "Support/LogRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using EditBoxAndTextListEndToEnd = testsupport::WidgetKit;

TEST_F(EditBoxAndTextListEndToEnd, ScriptsTypeIntoTheBoxAndScrollTheList) {
    UseKitFont();
    testsupport::ActiveRecorderWidget::Register();
    DefineRecorder("OnForm");
    WriteFile("gui/form.xml",
              "<Layers><Layer name='form'><Script>OnForm</Script><Controls>"
              "<EditBoxFT name='name' limit='8'><position x='4' y='100'/>"
              "<font name='KitSans'/><adjust width='100'/></EditBoxFT>"
              "<ListBox name='list' width='100' step='20'><position x='64' y='70'/>"
              "<font normal='KitSans' active='KitSans'/>"
              "<items><item>red</item><item>green</item><item>blue</item></items>"
              "<buttonScrollUp>up</buttonScrollUp><buttonScrollDown>down</buttonScrollDown>"
              "</ListBox>"
              "<ActiveRecorder name='up'/><ActiveRecorder name='down'/>"
              "</Controls></Layer></Layers>");
    RunLua(
        "GUI:LoadLayers('gui/form.xml')\n"
        "Screen:pushLayer('form')\n"
        "typed = {}\n");
    Layer* form = Screen().GetTopLayer();
    ASSERT_NE(form, nullptr);
    auto* box = dynamic_cast<GUI::FTEditBox*>(form->getWidget("name"));
    auto* list = dynamic_cast<GUI::TextList*>(form->getWidget("list"));
    auto* down = dynamic_cast<testsupport::ActiveRecorderWidget*>(form->getWidget("down"));
    ASSERT_TRUE(box && list && down);

    // As "start.lua" runs: a script thread that ends.
    Script::RunScript(
        "local box = GetFTEditBox('form', 'name')\n"
        "box:AcceptMessage(Message('Enable'))\n"
        "box:SetChangeCallback(function(text) table.insert(typed, text) end)\n");
    RunLua("collectgarbage('collect')");

    ClearRecorded("OnForm");
    Key('o');
    Key('k');
    Key(-37);
    Key(13);
    Frame();
    EXPECT_EQ(LuaString("table.concat(typed, ',')"), "o,ok,ok,ok");
    EXPECT_EQ(RecordedText("OnForm"), "Ok/press/0/");
    EXPECT_TRUE(box->IsEnabled());
    // The box is drawn: its text at its position.
    EXPECT_GT(CountInk(IRect(4, 100, 40, 20)), 20);

    RunLua(
        "local list = GUI:getLayer('form'):getWidget('list')\n"
        "list:AcceptMessage(Message('Add', 'white'))\n"
        "list:AcceptMessage(Message('Set', 'green'))\n"
        "list:AcceptMessage(Message('ScrollDown'))\n");
    EXPECT_EQ(down->Text(), "111");
    Frames(20, 1.0f / 60.0f);
    EXPECT_EQ(down->Text(), "1110");
    RunLua(
        "local list = GUI:getLayer('form'):getWidget('list')\n"
        "current = list:QueryState(Message('CurrentItem')):getData()\n"
        "index = list:QueryState(Message('CurrentIndex')):getIntegerParam()\n");
    EXPECT_EQ(LuaString("current"), "green");
    EXPECT_EQ(LuaNumber("index"), 1.0);
    EXPECT_EQ(list->GetTopIndex(), 1);

    EXPECT_EQ(LuaString("GetFTEditBox('form', 'list')"), "nil");
    testsupport::LogRecorder::Instance().Take(Log::ERROR);
    EXPECT_EQ(LuaString("GetFTEditBox('nowhere', 'name')"), "nil");
    EXPECT_EQ(testsupport::LogRecorder::Instance().Take(Log::ERROR).size(), 1u);
}

}  // namespace

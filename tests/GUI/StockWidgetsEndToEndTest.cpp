// The five stock widgets together, driven from Lua: a layer list loaded and pushed
// by a script, commands sent through Widget:AcceptMessage, presses through the
// screen, the layer's Lua handler hearing "down" and "click", and the frame's
// pixels read back.
#include <gtest/gtest.h>

#include "Core/GUIManager.h"
#include "GUI/Panel.h"
#include "GUI/ProgressBar.h"
#include "GUI/SolidRect.h"
#include "GUI/StaticText.h"
#include "GUI/StretchBoxPanel.h"
#include "Support/ReportRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using testsupport::Picture;
using StockWidgetsEndToEnd = testsupport::WidgetKit;

// "OnHud" handles the layer's messages. The shade covers the bottom 28 rows, "pic" draws a 16 x 16
// texture at (4, 4), the bar spans x 30..69, and the box "ok" covers 4..51 by 40..63.
const char* const kHudLayerList =
    "<Layers><Layer name='hud'><Script>OnHud</Script><Controls>"
    "<SolidRect name='shade'><color r='0' g='0' b='80'/>"
    "<rectangle x='0' y='100' width='128' height='28'/></SolidRect>"
    "<Panel name='pic' freeze='true'><position x='4' y='4'/><texture name='red'/></Panel>"
    "<ProgressBar name='bar'><position x='30' y='4'/><texture back='grey' front='fill'/>"
    "<scale from='0' to='40'/></ProgressBar>"
    "<StretchBoxPanel name='ok' mouse_active=''><position x='4' y='40' width='48' "
    "height='24'/><box texture='frame' left='2' right='2' top='2' bottom='2'/>"
    "</StretchBoxPanel>"
    "<Text name='label'><position x='60' y='40'/><text id='hello'/></Text>"
    "</Controls></Layer></Layers>";

TEST_F(StockWidgetsEndToEnd, LayerFromLuaDrivenByMessagesAndPresses) {
    AddTexture("red", 16, 16, kRed);
    AddTexture("green", 16, 16, kGreen);
    AddTexture("grey", 40, 8, kGrey);
    AddTexture("fill", 40, 8, kBlue);
    AddTexture("frame", 8, 8, kGold);
    AddText("hello", "Hello");
    AddText("bye", "Bye");
    // The recorder collects what the layer's Lua handler hears, so it must exist before the layer
    // is loaded.
    DefineRecorder("OnHud");
    WriteFile("gui/hud.xml", kHudLayerList);

    RunLua(
        "GUI:LoadLayers('gui/hud.xml')\n"
        "Screen:pushLayer('hud')\n");
    // The layer that Lua loaded and pushed is reached from C++ through the GUIManager instance.
    Layer* hud = Core::GUIManager::Instance().getLayer("hud");
    ASSERT_NE(hud, nullptr);
    EXPECT_NE(dynamic_cast<GUI::SolidRect*>(hud->getWidget("shade")), nullptr);
    EXPECT_NE(dynamic_cast<GUI::Panel*>(hud->getWidget("pic")), nullptr);
    EXPECT_NE(dynamic_cast<GUI::ProgressBar*>(hud->getWidget("bar")), nullptr);
    EXPECT_NE(dynamic_cast<GUI::StretchBoxPanel*>(hud->getWidget("ok")), nullptr);
    auto* label = dynamic_cast<GUI::StaticText*>(hud->getWidget("label"));
    ASSERT_NE(label, nullptr);

    // The first frame checks the red panel, the grey back of the empty bar, the shade's colour and
    // the label's ink.
    Frame();
    EXPECT_TRUE(HasColor(10, 10, kRed));
    EXPECT_TRUE(HasColor(32, 6, kGrey));
    EXPECT_TRUE(HasColor(60, 110, Color(0, 0, 80, 255)));
    EXPECT_GT(CountInk(IRect(60, 40, 60, 20)), 30);

    // Each command is a Message that the script sends through Widget:AcceptMessage.
    RunLua(
        "local hud = GUI:getLayer('hud')\n"
        "hud:getWidget('pic'):AcceptMessage(Message('SetTexture', 'green'))\n"
        "hud:getWidget('bar'):AcceptMessage(Message('SetProgress', '50'))\n"
        "hud:getWidget('label'):AcceptMessage(Message('SetText', 'bye'))\n");
    EXPECT_EQ(label->GetText()->GetName(), "bye");

    ClearRecorded("OnHud");
    // The press at (20, 50) falls inside "ok", and the release at (100, 90) is outside it. The
    // handler still records "down" and then "click", and only the click's record ends with the
    // layer name.
    Screen().MouseMove(IPoint(20, 50));
    Screen().MouseDown(IPoint(20, 50));
    Screen().MouseMove(IPoint(100, 90));
    Screen().MouseUp(IPoint(100, 90));
    Frame();
    EXPECT_EQ(RecordedText("OnHud"), "ok/down/0/ ok/click/0/hud");

    // Both (10, 10) and (5, 5) are now green, so the whole 16 x 16 panel took the new texture.
    EXPECT_TRUE(HasColor(10, 10, kGreen));
    EXPECT_TRUE(HasColor(5, 5, kGreen));
    // Half filled: blue up to column 20 of the bar, then the background.
    EXPECT_TRUE(HasColor(31, 6, kBlue));
    // Progress 50 fills half of the 40-pixel bar, which is 20 columns, x 30..49. So x 47 is blue
    // and x 53 is grey.
    EXPECT_TRUE(HasColor(47, 6, kBlue));
    EXPECT_TRUE(HasColor(53, 6, kGrey));
    EXPECT_TRUE(HasColor(69, 6, kGrey));
    // The box's gold reaches its corners (4, 40) and (51, 63). (52, 40) lies one column past its
    // right edge.
    EXPECT_TRUE(HasColor(4, 40, kGold));
    EXPECT_TRUE(HasColor(51, 63, kGold));
    EXPECT_TRUE(HasColor(52, 40, kBlack));
}

// A layer naming a texture the registry lacks halts while it loads and still
// loads, shows and draws the rest.
TEST_F(StockWidgetsEndToEnd, UnknownTextureHaltsAndTheLayerStillDraws) {
    AddTexture("red", 16, 16, kRed);
    DefineRecorder("OnBroken");
    WriteFile("gui/broken.xml",
              "<Layers><Layer name='broken'><Script>OnBroken</Script><Controls>"
              "<Panel name='missing'><position x='40' y='40'/><texture name='absent'/></Panel>"
              "<Panel name='fine'><position x='4' y='4'/><texture name='red'/></Panel>"
              "</Controls></Layer></Layers>");
    testsupport::ReportRecorder reports;
    RunLua(
        "GUI:LoadLayers('gui/broken.xml')\n"
        "Screen:pushLayer('broken')\n");
    // Loading gives exactly one report, the halt for "absent".
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Last().title, "Halt occured");
    EXPECT_EQ(reports.Last().message,
              "resource 'absent' of type 'class Render::Texture' not found");
    // The layer still became the main layer, and its handler heard Init.
    EXPECT_EQ(LuaString("Screen:getMainLayerName()"), "broken");
    EXPECT_EQ(RecordedText("OnBroken"), "Layer/Init/0/");

    // The click falls where the missing panel sits. Two more frames add no report.
    Click(IPoint(42, 42));
    Frames(2);
    EXPECT_EQ(reports.Count(), 1u);
    EXPECT_TRUE(HasColor(10, 10, kRed));
    // 16 x 16 inked pixels: only the panel "fine" draws, and the one without a texture draws
    // nothing.
    EXPECT_EQ(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)), 16 * 16);
}

}  // namespace

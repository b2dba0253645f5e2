// The slideshow, the message widget and the delegate widget together, driven from
// Lua: two layer lists loaded and one layer pushed by a script, "Show" and
// "SetText" sent from Lua (the box's size read back through its client rect),
// presses and releases through the input state while frames run, the layer's Lua
// handler hearing "Pressed", "press" and "Finished", and the screen's lock from
// Lua holding the delegate's forwarding back.
#include <gtest/gtest.h>

#include "Core/GUIManager.h"
#include "GUI/DelegateWidget.h"
#include "GUI/MessageWidget.h"
#include "GUI/Slideshow.h"
#include "RecordingWidget.h"
#include "Support/WidgetKit.h"

namespace {

using SlidesMessagesDelegatesEndToEnd = testsupport::WidgetKit;

const char* const kShowLayerList =
    "<Layers><Layer name='show'><Script>OnShow</Script><Controls>"
    "<Slideshow name='slides' changeTime='0.5'><position x='0' y='0'/>"
    "<slide textureId='red'/><slide textureId='green'/></Slideshow>"
    "<MessageWidget name='box' tileTexture='tile' space='4'><position x='90' y='100'/>"
    "</MessageWidget>"
    "<DelegateWidget name='proxy' layer='targets' widget='target' messagePrefix='d.' "
    "MouseDown='true' MouseUp='true'/>"
    "</Controls></Layer></Layers>";

const char* const kTargetLayerList =
    "<Layers><Layer name='targets'><Controls>"
    "<RecordingWidget name='target' answer='false'/></Controls></Layer></Layers>";

TEST_F(SlidesMessagesDelegatesEndToEnd, LayersFromLuaDrivenByMessagesAndPresses) {
    testsupport::RecordingWidget::Register();
    AddTexture("red", 16, 16, kRed);
    AddTexture("green", 16, 16, kGreen);
    AddTexture("tile", 12, 12, kGrey);
    AddText("note", "Note");
    DefineRecorder("OnShow");
    WriteFile("gui/show.xml", kShowLayerList);
    WriteFile("gui/targets.xml", kTargetLayerList);

    RunLua(
        "GUI:LoadLayers('gui/show.xml')\n"
        "GUI:LoadLayers('gui/targets.xml')\n"
        "Screen:pushLayer('show')\n");
    Layer* show = Core::GUIManager::Instance().getLayer("show");
    Layer* targets = Core::GUIManager::Instance().getLayer("targets");
    ASSERT_NE(show, nullptr);
    ASSERT_NE(targets, nullptr);
    auto* slides = dynamic_cast<GUI::Slideshow*>(show->getWidget("slides"));
    auto* box = dynamic_cast<GUI::MessageWidget*>(show->getWidget("box"));
    ASSERT_NE(slides, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(dynamic_cast<GUI::DelegateWidget*>(show->getWidget("proxy")), nullptr);
    auto* target = dynamic_cast<testsupport::RecordingWidget*>(targets->getWidget("target"));
    ASSERT_NE(target, nullptr);

    Frame();
    EXPECT_TRUE(HasColor(8, 8, kRed));
    // No text yet: no box.
    EXPECT_EQ(CountColor(IRect(60, 60, 68, 68), kGrey), 0);

    RunLua(
        "local box = GUI:getLayer('show'):getWidget('box')\n"
        "box:AcceptMessage(Message('SetText', 'note'))\n"
        "boxWidth = box.clientRect.width\n"
        "boxHeight = box.clientRect.height\n");
    const IPoint textSize = box->GetText()->GetSize();
    EXPECT_EQ(LuaNumber("boxWidth"), textSize.x + 8);
    EXPECT_EQ(LuaNumber("boxHeight"), textSize.y + 8);
    Frame();
    EXPECT_TRUE(HasColor(90 - textSize.x / 2 - 2, 100, kGrey));

    ClearRecorded("OnShow");
    // A press on the first slide; the delegate's target does not take it.
    PointerTo(IPoint(8, 8));
    LeftDown();
    Frame();
    LeftUp();
    Frame();
    EXPECT_EQ(RecordedText("OnShow"), "slides/Pressed/0/ box/press/0/");
    EXPECT_EQ(target->TakeReceived(), "?d.MouseDown d.MouseUp");

    // To the last slide from Lua; a press there finishes the show, once.
    RunLua("GUI:getLayer('show'):getWidget('slides'):AcceptMessage(Message('Show', 'Next'))");
    Frames(64);
    EXPECT_TRUE(HasColor(8, 8, kGreen));
    ClearRecorded("OnShow");
    for (int i = 0; i < 2; ++i) {
        LeftDown();
        Frame();
        LeftUp();
        Frame();
    }
    EXPECT_EQ(RecordedText("OnShow"), "slides/Finished/0/ box/press/0/ box/press/0/");
    target->TakeReceived();

    // Locked from Lua: presses stop before the layer, releases still reach it, and
    // the delegate forwards nothing.
    RunLua("Screen:Lock()");
    ClearRecorded("OnShow");
    LeftDown();
    Frame();
    LeftUp();
    Frame();
    EXPECT_EQ(RecordedText("OnShow"), "box/press/0/");
    EXPECT_EQ(target->TakeReceived(), "");
    RunLua("Screen:Unlock()");
    LeftDown();
    Frame();
    LeftUp();
    Frame();
    EXPECT_EQ(target->TakeReceived(), "?d.MouseDown d.MouseUp");
}

}  // namespace

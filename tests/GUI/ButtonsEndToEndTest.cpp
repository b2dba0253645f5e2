// The smooth button, the old-style button and the check box together, driven from
// Lua: a layer loaded and pushed by a script, clicks through the screen, the
// layer's Lua handler hearing the buttons' messages, states read through
// Widget:QueryState, and the smooth button switched off and on by messages.
#include <gtest/gtest.h>

#include "GUI/Button.h"
#include "GUI/CheckButton.h"
#include "GUI/SmoothButton.h"
#include "Support/WidgetKit.h"

namespace {

class ButtonsEndToEnd : public testsupport::WidgetKit {
protected:
    void TearDown() override {
        GUI::SetSmoothButtonEnableTime(1.0f);
        testsupport::WidgetKit::TearDown();
    }

    // What the layer's handler heard since the last call.
    std::string Heard() {
        Frame();
        const std::string text = RecordedText("OnPanel");
        ClearRecorded("OnPanel");
        return text;
    }
};

const char* const kPanelLayerList =
    "<Layers><Layer name='panel'><Script>OnPanel</Script><Controls>"
    "<Button name='ok'><position x='4' y='4'/>"
    "<state normal='grey' active='blue' pressed='red' deactive='gold'/></Button>"
    "<OldButton name='old' signal='both'><position x='40' y='4'/>"
    "<state normal='grey' pressed='red'/></OldButton>"
    "<CheckBox name='check'><position x='80' y='4'/><state on='green' off='grey'/></CheckBox>"
    "</Controls></Layer></Layers>";

TEST_F(ButtonsEndToEnd, LayerFromLuaClickedThroughTheScreen) {
    AddTexture("grey", 24, 24, kGrey);
    AddTexture("blue", 24, 24, kBlue);
    AddTexture("red", 24, 24, kRed);
    AddTexture("gold", 24, 24, kGold);
    AddTexture("green", 24, 24, kGreen);
    DefineRecorder("OnPanel");
    WriteFile("gui/panel.xml", kPanelLayerList);
    RunLua(
        "GUI:LoadLayers('gui/panel.xml')\n"
        "Screen:pushLayer('panel')\n"
        "SetSmoothButtonEnableTime(0)\n");
    EXPECT_EQ(Heard(), "Layer/Init/0/");

    Click(IPoint(10, 10));
    EXPECT_EQ(Heard(), "ok/down/0/ ok/press/0/panel");
    Click(IPoint(50, 10));
    EXPECT_EQ(Heard(), "old/down/0/ old/up/0/ old/press/0/panel");
    Click(IPoint(90, 10));
    EXPECT_EQ(Heard(), "check/Change/0/ check/On/0/");

    EXPECT_EQ(LuaString("GUI:getLayer('panel'):getWidget('check')"
                        ":QueryState(Message('GetState')):getData()"),
              "1");
    EXPECT_EQ(LuaNumber("GUI:getLayer('panel'):getWidget('ok')"
                        ":QueryState(Message('GetIsActive')):getIntegerParam()"),
              1.0);

    RunLua("GUI:getLayer('panel'):getWidget('ok'):AcceptMessage(Message('Disable'))");
    EXPECT_EQ(LuaNumber("GUI:getLayer('panel'):getWidget('ok')"
                        ":QueryState(Message('GetIsActive')):getIntegerParam()"),
              0.0);
    // Past the fades still queued from the clicks.
    Frames(40);
    EXPECT_TRUE(HasColor(10, 10, kGold));
    Click(IPoint(10, 10));
    EXPECT_EQ(Heard(), "");

    RunLua("GUI:getLayer('panel'):getWidget('ok'):AcceptMessage(Message('Enable'))");
    Frames(40);
    EXPECT_TRUE(HasColor(10, 10, kGrey));
    Click(IPoint(10, 10));
    EXPECT_EQ(Heard(), "ok/down/0/ ok/press/0/panel");
    // The pointer rests over the button: the active look.
    Frames(40);
    EXPECT_TRUE(HasColor(10, 10, kBlue));
    EXPECT_TRUE(HasColor(90, 10, kGreen));
}

}  // namespace

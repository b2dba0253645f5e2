// The round button and the slider from Lua: an effect library loaded by a script
// thread, a layer with both widgets loaded and pushed by the same script, the ball
// hovered, pressed and released and the manipulator dragged through the input state
// while frames run, the layer's Lua handler hearing it all, and the slider's value
// set and read back from Lua.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <png.h>

#include "Core/GUIManager.h"
#include "Core/ResourceGroup.h"
#include "Core/ResourceManager.h"
#include "Core/Script.h"
#include "GUI/RoundButton.h"
#include "GUI/Slider.h"
#include "Particles/EffectPresets.h"
#include "Support/PngEncoder.h"
#include "Support/WidgetKit.h"

namespace {

class RoundButtonSliderEndToEnd : public testsupport::WidgetKit {
protected:
    void TearDown() override {
        // The layer's effects, the presets and the effects' textures go while the
        // device is still bound.
        Screen().Clear();
        Core::GUIManager::Instance().UnloadAll();
        EffectPresets::Instance().Clear();
        ResourceManager::Instance().RemoveAllOfType(typeid(ResourceGroup));
        testsupport::WidgetKit::TearDown();
    }
};

const char* const kEffectLibrary =
    "<Effects version='2'><Effect name='Spark'><ParticleSystem name='s' texture='dot' "
    "lifeInitial='100' isEqualCreateTime='true' numOfParticles='1'>"
    "<Param name='size'><Key time='0' valueLower='2' valueUpper='2'/>"
    "<Key time='1' valueLower='2' valueUpper='2'/></Param>"
    "<Param name='red'><Key time='0' valueLower='0' valueUpper='0'/>"
    "<Key time='1' valueLower='0' valueUpper='0'/></Param>"
    "<Param name='blue'><Key time='0' valueLower='0' valueUpper='0'/>"
    "<Key time='1' valueLower='0' valueUpper='0'/></Param>"
    "<Param name='green'><Key time='0' valueLower='255' valueUpper='255'/>"
    "<Key time='1' valueLower='255' valueUpper='255'/></Param>"
    "<Param name='alpha'><Key time='0' valueLower='255' valueUpper='255'/>"
    "<Key time='1' valueLower='255' valueUpper='255'/></Param>"
    "</ParticleSystem></Effect></Effects>";

// A ball of 40 at (10, 10), centre (30, 30); a slider whose 100-pixel track starts
// at (4, 100) with an 8 x 12 manipulator.
const char* const kMenuLayers =
    "<Layers><Layer name='menu'><Script>OnMenu</Script><Controls>"
    "<RoundButton name='play'><position x='10' y='10'/><textOffset x='12' y='2'/>"
    "<pressOffset x='2' y='-2'/>"
    "<ball core='ball' text='caption' shadowText='clear' magic='Spark'/>"
    "<shadow normal='clear'/><shadow pressed='clear'/></RoundButton>"
    "<Slider name='volume'><position x='4' y='100'/>"
    "<manipulatorOffset><point x='0' y='0'/></manipulatorOffset>"
    "<state inactive='track' active='fill' manipulator='knob'/>"
    "<limitOffsets min='0' max='100'/></Slider>"
    "</Controls></Layer></Layers>";

TEST_F(RoundButtonSliderEndToEnd, MenuFromLua) {
    AddTexture("ball", 40, 40, kRed);
    AddTexture("caption", 16, 10, kGold);
    AddTexture("clear", 4, 4, kClear);
    AddTexture("track", 100, 6, kGrey);
    AddTexture("fill", 100, 6, kBlue);
    AddTexture("knob", 8, 12, kGold);
    testsupport::PngPicture dot;
    dot.width = dot.height = 2;
    dot.colorType = PNG_COLOR_TYPE_RGBA;
    dot.rows.assign(16, 255);
    const std::vector<uint8_t> png = testsupport::EncodePng(dot);
    WriteFile("textures/particles/dot.png", std::string(png.begin(), png.end()));
    WriteFile("fx/menu.xml", kEffectLibrary);
    WriteFile("gui/menu.xml", kMenuLayers);
    WriteFile("scripts/menu.lua",
              "LoadEffects('fx/menu.xml')\n"
              "GUI:LoadLayers('gui/menu.xml')\n"
              "Screen:pushLayer('menu')\n");
    DefineRecorder("OnMenu");

    Script::RunScript("scripts/menu.lua");
    ASSERT_TRUE(EffectPresets::Instance().Find("Spark"));
    Layer* menu = Core::GUIManager::Instance().getLayer("menu");
    ASSERT_NE(menu, nullptr);
    auto* play = dynamic_cast<GUI::RoundButton*>(menu->getWidget("play"));
    auto* volume = dynamic_cast<GUI::Slider*>(menu->getWidget("volume"));
    ASSERT_NE(play, nullptr);
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(play->GetMagicEffect());
    EXPECT_EQ(RecordedText("OnMenu"), "Layer/Init/0/");
    ClearRecorded("OnMenu");

    Frame();
    // The ball, its effect at the centre, the caption, the track and the manipulator.
    EXPECT_TRUE(HasColor(14, 14, kRed));
    // The effect's particle adds its green onto the red ball (additive by default).
    EXPECT_TRUE(HasColor(30, 30, Color(255, 255, 0, 255)));
    EXPECT_TRUE(HasColor(26, 16, kGold));
    EXPECT_TRUE(HasColor(60, 102, kGrey));
    EXPECT_TRUE(HasColor(6, 104, kGold));

    // Hover, press and release over the ball.
    PointerTo(IPoint(30, 45));
    Frames(16, 1.0f / 80.0f);
    EXPECT_EQ(play->GetHover(), 1.0f);
    LeftDown();
    Frames(16, 1.0f / 80.0f);
    EXPECT_EQ(play->GetPressProgress(), 1.0f);
    // The ball sank by the press offset.
    EXPECT_TRUE(HasColor(12, 8, kRed));
    LeftUp();
    Frames(16, 1.0f / 80.0f);
    EXPECT_EQ(play->GetPressProgress(), 0.0f);
    EXPECT_EQ(RecordedText("OnMenu"), "play/down/0/ play/press/0/");
    ClearRecorded("OnMenu");

    // Drag the manipulator through the screen and beyond the track's end.
    PointerTo(IPoint(8, 105));
    LeftDown();
    Frame();
    for (int x : {29, 54, 127}) {
        PointerTo(IPoint(x, 105));
        Frame();
    }
    LeftUp();
    Frame();
    EXPECT_EQ(RecordedText("OnMenu"), "volume//21/ volume//46/ volume//100/ volume/up/100/");
    EXPECT_TRUE(HasColor(103, 102, kBlue));
    EXPECT_TRUE(HasColor(106, 106, kGold));

    RunLua(
        "local volume = GUI:getLayer('menu'):getWidget('volume')\n"
        "volume:AcceptMessage(Message('SetPos', '25'))\n"
        "answer = volume:QueryState(Message('GetPos')):getData()\n");
    EXPECT_EQ(LuaString("answer"), "25");
    EXPECT_EQ(volume->GetPos(), 25);
    Frame();
    EXPECT_TRUE(HasColor(30, 104, kGold));
    EXPECT_TRUE(HasColor(60, 102, kGrey));
}

}  // namespace

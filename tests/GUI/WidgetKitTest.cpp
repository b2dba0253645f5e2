// The stock-widget test kit itself: pictures land upright in textures and masks,
// pointer input reaches the screen where the input state says it is, a layer's
// recording handler sees routed messages, and frames update, route and draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/InputState.h"
#include "Core/MessageManager.h"
#include "Core/WidgetFactory.h"
#include "GUI/Panel.h"
#include "Support/WidgetKit.h"

namespace {

using testsupport::Picture;
using WidgetKitTest = testsupport::WidgetKit;

// A widget that keeps the messages it is handed, for the key input of the kit.
class KitKeyProbe : public GUI::Widget {
public:
    explicit KitKeyProbe(const std::string& name) : GUI::Widget(name) {}
    void AcceptMessage(const Message& message) override {
        heard.push_back(message.getPublisher() + " " + message.getData());
    }
    std::vector<std::string> heard;

    static GUI::Widget* Create(rapidxml::xml_node<char>*) { return new KitKeyProbe("probe"); }
};

TEST_F(WidgetKitTest, PicturesAreUprightInTexturesAndMasks) {
    // Bottom rows green, top rows red, the top-right quarter clear.
    Render::Texture* texture = AddTexture(
        "quarters",
        Picture(8, 8, kGreen).Fill(IRect(0, 4, 8, 4), kRed).Fill(IRect(4, 4, 4, 4), kClear), 128);
    EXPECT_EQ(texture->GetWidth(), 8);
    EXPECT_EQ(texture->GetHeight(), 8);
    EXPECT_FALSE(texture->IsTransparentAt(1, 1));
    EXPECT_FALSE(texture->IsTransparentAt(6, 1));
    EXPECT_FALSE(texture->IsTransparentAt(1, 6));
    EXPECT_TRUE(texture->IsTransparentAt(6, 6));

    auto panel =
        Make<GUI::Panel>("<Panel><position x='20' y='30'/><texture name='quarters'/></Panel>");
    DrawWidgets({panel.get()});
    EXPECT_TRUE(HasColor(21, 31, kGreen));
    EXPECT_TRUE(HasColor(27, 33, kGreen));
    EXPECT_TRUE(HasColor(21, 37, kRed));
    EXPECT_TRUE(HasColor(26, 36, Color(0, 0, 0, 255)));
}

TEST_F(WidgetKitTest, PointerInputReachesTheScreenAtItsLogicalPoint) {
    AddTexture("pad", 10, 10, kRed);
    Layer* layer = ShowLayer(
        "<Layer name='input'><Controls><Panel name='pad' freeze='true'><position x='40' y='50'/>"
        "<texture name='pad'/></Panel></Controls></Layer>");
    ASSERT_NE(layer, nullptr);
    auto* pad = dynamic_cast<GUI::Panel*>(layer->getWidget("pad"));
    ASSERT_NE(pad, nullptr);

    PointerTo(IPoint(45, 59));
    EXPECT_EQ(InputState::Instance().GetMousePosition(), IPoint(45, 59));
    LeftDown();
    EXPECT_TRUE(InputState::Instance().IsLeftButtonDown());
    EXPECT_TRUE(pad->IsPressed());
    LeftUp();
    EXPECT_FALSE(pad->IsPressed());

    // One pixel above the panel: the press is not taken.
    PointerTo(IPoint(45, 60));
    RightDown();
    EXPECT_TRUE(InputState::Instance().IsRightButtonDown());
    EXPECT_FALSE(pad->IsPressed());
    RightUp();

    // The screen's own entry points take logical points directly.
    Screen().MouseDown(IPoint(40, 50));
    EXPECT_TRUE(pad->IsPressed());
    Screen().MouseUp(IPoint(40, 50));
    EXPECT_FALSE(pad->IsPressed());
}

TEST_F(WidgetKitTest, RecorderSeesRoutedMessagesAndFramesDraw) {
    DefineRecorder("OnKitLayer");
    AddTexture("paper", 4, 4, kGreen);
    Layer* layer = ShowLayer(
        "<Layer name='kit'><Script>OnKitLayer</Script><Controls><Panel name='p'>"
        "<position x='2' y='3'/><texture name='paper'/></Panel></Controls></Layer>");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(RecordedText("OnKitLayer"), "Layer/Init/0/");
    ClearRecorded("OnKitLayer");

    Core::GlobalMessageManager().putMessage(Message("one", "a", 7).To("kit"));
    Core::GlobalMessageManager().putMessage(Message("two"));
    EXPECT_EQ(ProcessMessages(), 2);
    EXPECT_EQ(ProcessMessages(), 0);
    const std::vector<testsupport::RecordedMessage> recorded = Recorded("OnKitLayer");
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].publisher, "one");
    EXPECT_EQ(recorded[0].data, "a");
    EXPECT_EQ(recorded[0].param, 7);
    EXPECT_EQ(recorded[0].target, "kit");
    EXPECT_EQ(recorded[1].ToString(), "two//0/");

    // Deferred messages reach the main queue through the frames' posted step.
    RunLua("messageManager:putMessage(Message('post:late', 'x'))");
    Frame();
    EXPECT_EQ(Recorded("OnKitLayer").size(), 2u);
    Frames(2);
    EXPECT_EQ(Recorded("OnKitLayer").size(), 3u);
    EXPECT_TRUE(HasColor(3, 4, kGreen));
    EXPECT_EQ(CountColor(IRect(0, 0, 16, 16), kGreen), 16);
    EXPECT_EQ(LuaString("Screen:getMainLayerName()"), "kit");
    EXPECT_EQ(LuaNumber("Screen:getLayersCount()"), 1);
}

// Keys and characters go through the input state to the screen, whose layer hands
// them to its widgets.
TEST_F(WidgetKitTest, KeysReachTheWidgetsOfTheLayer) {
    RegisterWidgetType("KitKeyProbe", &KitKeyProbe::Create);
    Layer* layer = ShowLayer("<Layer name='keys'><Controls><KitKeyProbe/></Controls></Layer>");
    ASSERT_NE(layer, nullptr);
    auto* probe = dynamic_cast<KitKeyProbe*>(layer->getWidget("probe"));
    ASSERT_NE(probe, nullptr);
    probe->heard.clear();
    Key(-65);
    Key('a');
    const std::vector<std::string> expected = {"KeyPress -65", "KeyPress 97"};
    EXPECT_EQ(probe->heard, expected);
}

}  // namespace

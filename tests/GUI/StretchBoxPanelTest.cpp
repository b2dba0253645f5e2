// The stretch-box panel: its size, the hit test on the box's opaque pixels from its
// position and size, the "down" and "click" messages through a layer on the
// screen, and a panel whose box has no texture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Core/GUIManager.h"
#include "GUI/StretchBoxPanel.h"
#include "Support/ReportRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using testsupport::Picture;
using StretchBoxPanelTest = testsupport::WidgetKit;

class StretchBoxPanelLayerTest : public testsupport::WidgetKit {
protected:
    void SetUp() override {
        testsupport::WidgetKit::SetUp();
        AddTexture("frame", Picture(16, 16, kGold).Fill(IRect(6, 6, 4, 4), Color(0, 0, 0, 0)), 128);
        DefineRecorder("OnBoxes");
    }

    // A layer "boxes" with one panel of the given attributes at (20, 20), 32 x 32,
    // its box the 16 x 16 "frame" (opaque but for a clear 4 x 4 square at its
    // middle) with 6-pixel margins: the centre cell, 26..46 on screen, is clear.
    GUI::StretchBoxPanel* ShowPanel(const std::string& attributes) {
        Layer* layer = ShowLayer(
            "<Layer name='boxes'><Script>OnBoxes</Script><Controls><StretchBoxPanel " + attributes +
            "><position x='20' y='20' width='32' height='32'/><box texture='frame' left='6' "
            "right='6' top='6' bottom='6'/></StretchBoxPanel></Controls></Layer>");
        ClearRecorded("OnBoxes");
        if (!layer || layer->GetWidgets().empty()) {
            ADD_FAILURE() << "no panel";
            return nullptr;
        }
        return dynamic_cast<GUI::StretchBoxPanel*>(layer->GetWidgets().front().get());
    }
};

TEST_F(StretchBoxPanelTest, TakesTheTextureSizeAndIsNeverDragged) {
    AddTexture("frame", 16, 12, kGold);
    auto panel = Make<GUI::StretchBoxPanel>(
        "<StretchBoxPanel name='p' freeze='false'><position x='5' y='6'/><box texture='frame'/>"
        "</StretchBoxPanel>");
    EXPECT_EQ(panel->clientRect, IRect(5, 6, 16, 12));
    EXPECT_TRUE(panel->IsFrozen());
    EXPECT_FALSE(panel->IsMouseActive());
    EXPECT_TRUE(panel->MouseDown(IPoint(6, 7)));
    panel->MouseMove(IPoint(40, 40));
    EXPECT_EQ(panel->position, IPoint(5, 6));
    panel->MouseUp(IPoint(40, 40));

    auto sized = Make<GUI::StretchBoxPanel>(
        "<StretchBoxPanel><position x='1' y='2' width='40'/><box texture='frame'/>"
        "</StretchBoxPanel>");
    EXPECT_EQ(sized->clientRect, IRect(1, 2, 40, 0));
}

// The hit test measures from `position` over the widget's size: moving the drawing
// place alone moves the hit area with it, and the client rect plays no part.
TEST_F(StretchBoxPanelTest, HitTestUsesPositionAndSize) {
    AddTexture("frame", Picture(8, 8, kGold).Fill(IRect(4, 0, 4, 8), Color(0, 0, 0, 0)), 128);
    auto panel = Make<GUI::StretchBoxPanel>(
        "<StretchBoxPanel><position x='10' y='10' width='16' height='8'/><box texture='frame'/>"
        "</StretchBoxPanel>");
    EXPECT_TRUE(panel->HitTest(IPoint(10, 12)));
    EXPECT_TRUE(panel->HitTest(IPoint(17, 12)));
    EXPECT_FALSE(panel->HitTest(IPoint(19, 12)));
    EXPECT_FALSE(panel->HitTest(IPoint(9, 12)));
    panel->SetCenterPosition(IPoint(48, 14));
    EXPECT_EQ(panel->clientRect, IRect(10, 10, 16, 8));
    EXPECT_EQ(panel->position, IPoint(40, 10));
    EXPECT_FALSE(panel->HitTest(IPoint(10, 12)));
    EXPECT_TRUE(panel->HitTest(IPoint(41, 12)));

    DrawWidgets({panel.get()});
    // Drawn over the client rect: left half gold, right half clear.
    EXPECT_TRUE(HasColor(10, 12, kGold));
    EXPECT_TRUE(HasColor(17, 17, kGold));
    EXPECT_TRUE(HasColor(18, 12, kBlack));
    EXPECT_TRUE(HasColor(41, 12, kBlack));
}

TEST_F(StretchBoxPanelLayerTest, PressAndReleasePostDownAndClick) {
    ShowPanel("name='ok' mouse_active='true'");
    Click(IPoint(22, 22));
    EXPECT_EQ(ProcessMessages(), 2);
    EXPECT_EQ(RecordedText("OnBoxes"), "ok/down/0/ ok/click/0/boxes");

    // Released after the pointer has left the panel: still a click.
    ClearRecorded("OnBoxes");
    PointerTo(IPoint(48, 48));
    LeftDown();
    PointerTo(IPoint(100, 100));
    LeftUp();
    Frame();
    EXPECT_EQ(RecordedText("OnBoxes"), "ok/down/0/ ok/click/0/boxes");

    // On the clear centre, or beside the panel: neither.
    ClearRecorded("OnBoxes");
    Click(IPoint(35, 35));
    Click(IPoint(60, 22));
    EXPECT_EQ(ProcessMessages(), 0);
    EXPECT_EQ(RecordedText("OnBoxes"), "");
}

TEST_F(StretchBoxPanelLayerTest, MessagesNeedMouseActiveAndAName) {
    struct Case {
        const char* attributes;
        const char* recorded;
    } cases[] = {
        {"name='a' mouse_active='false'", "a/down/0/ a/click/0/boxes"},
        {"name='b' mouse_active=''", "b/down/0/ b/click/0/boxes"},
        {"name='c'", ""},
        {"mouse_active='true'", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        GUI::StretchBoxPanel* panel = ShowPanel(c.attributes);
        ASSERT_NE(panel, nullptr);
        Click(IPoint(22, 22));
        Frame();
        EXPECT_EQ(RecordedText("OnBoxes"), c.recorded);
        // The press was taken either way.
        EXPECT_FALSE(panel->IsPressed());
        Screen().Clear();
        Core::GUIManager::Instance().UnloadAll();
    }
}

// A box without a usable texture is reported while loading and never used again:
// no drawing, no hit, no report per frame, no size from it.
TEST_F(StretchBoxPanelLayerTest, PanelsWithoutUsableBox) {
    testsupport::ReportRecorder reports;
    Layer* layer = ShowLayer(
        "<Layer name='broken'><Controls>"
        "<StretchBoxPanel name='nobox' mouse_active=''><position x='0' y='0'/></StretchBoxPanel>"
        "<StretchBoxPanel name='unknown' mouse_active=''><position x='40' y='0'/>"
        "<box texture='nowhere'/></StretchBoxPanel></Controls></Layer>");
    ASSERT_NE(layer, nullptr);
    std::vector<std::string> messages;
    for (const Checks::Report& r : reports.Reports()) {
        messages.push_back(r.message);
    }
    const std::vector<std::string> expected = {
        "false", "resource 'nowhere' of type 'class Render::Texture' not found", "false"};
    EXPECT_EQ(messages, expected);
    EXPECT_THAT(reports.Reports()[0].file, testing::EndsWith("src/GUI/StretchBoxPanel.cpp"));
    EXPECT_THAT(reports.Reports()[2].file, testing::EndsWith("src/GUI/StretchBox.cpp"));
    EXPECT_EQ(layer->getWidget("nobox")->clientRect, IRect(0, 0, 0, 0));
    EXPECT_EQ(layer->getWidget("unknown")->clientRect, IRect(40, 0, 0, 0));

    reports.Clear();
    Click(IPoint(0, 0));
    Click(IPoint(40, 0));
    Frames(3);
    EXPECT_EQ(reports.Count(), 0u);
    EXPECT_FALSE(layer->getWidget("unknown")->HitTest(IPoint(40, 0)));
    EXPECT_EQ(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)), 0);
}

}  // namespace

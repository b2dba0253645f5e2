// The static text and the solid rectangle: texts chosen by the element and by
// "SetText" with their references, the refused "CreateText", presses that go
// through to the widgets beneath, and the rectangle's own element and fill.
#include <gtest/gtest.h>

#include "GUI/Panel.h"
#include "GUI/SolidRect.h"
#include "GUI/StaticText.h"
#include "Support/ReportRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using StaticTextTest = testsupport::WidgetKit;
using SolidRectTest = testsupport::WidgetKit;

// The element names three text children, with an empty one between them, and the widget ends up
// holding "second", the last one with an id. Each text starts with two references, one held by the
// registry and one by this test's HardPtr.
TEST_F(StaticTextTest, LastTextChildWinsAndTheFirstIsReleased) {
    Render::Text::HardPtr first(AddText("first", "One"));
    Render::Text::HardPtr second(AddText("second", "Two"));
    // The registry's reference and the test's.
    ASSERT_EQ(first->counter_, 2);
    auto text = Make<GUI::StaticText>(
        "<Text name='label'><position x='10' y='20'/><text id='first'/><text/>"
        "<text id='second'/></Text>");
    EXPECT_EQ(text->name, "label");
    EXPECT_EQ(text->GetText(), second.get());
    // Still 2: the widget may take "first" while reading the element, but it holds no reference to
    // it once "second" replaces it.
    EXPECT_EQ(first->counter_, 2);
    // Three references: the registry, the test and the widget.
    EXPECT_EQ(second->counter_, 3);

    // The same id again keeps the one text with one reference of the widget.
    text->AcceptMessage(Message("SetText", "second"));
    EXPECT_EQ(text->GetText(), second.get());
    EXPECT_EQ(second->counter_, 3);

    // Switching to another id moves the widget's single reference. "first" goes from 2 to 3 and
    // "second" drops from 3 to 2.
    text->AcceptMessage(Message("SetText", "first"));
    EXPECT_EQ(text->GetText(), first.get());
    EXPECT_EQ(first->counter_, 3);
    EXPECT_EQ(second->counter_, 2);

    // Destroying the widget gives back its reference, which leaves "first" with only the
    // registry's and the test's.
    text.reset();
    EXPECT_EQ(first->counter_, 2);
}

TEST_F(StaticTextTest, DrawsItsTextAtItsPosition) {
    // The text is registered, but this element names none, so the first draw has nothing to show.
    AddText("hello", "Hello");
    auto text = Make<GUI::StaticText>("<Text><position x='10' y='40'/></Text>");
    DrawWidgets({text.get()});
    EXPECT_EQ(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)), 0);

    text->AcceptMessage(Message("SetText", "hello"));
    DrawWidgets({text.get()});
    // Bottom-aligned at the position: the ink lies above and right of it.
    EXPECT_GT(CountInk(IRect(10, 40, 60, 20)), 30);
    // Rows 0 to 35 and columns 0 to 7 stay clear. The ink starts no more than 4 rows and 2 columns
    // away from the position (10, 40).
    EXPECT_EQ(CountInk(IRect(0, 0, kScreenWidth, 36)), 0);
    EXPECT_EQ(CountInk(IRect(0, 0, 8, kScreenHeight)), 0);

    // Hidden by its element, it draws nothing.
    auto hidden = Make<GUI::StaticText>("<Text visible='false'><text id='hello'/></Text>");
    DrawWidgets({hidden.get()});
    EXPECT_EQ(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)), 0);
}

TEST_F(StaticTextTest, CreateTextHaltsAndUnknownIdsLeaveNoText) {
    Render::Text* shown = AddText("shown", "x");
    auto text = Make<GUI::StaticText>("<Text><text id='shown'/></Text>");
    {
        // This recorder is scoped to the block, so the "SetText" check below counts only its own
        // report.
        testsupport::ReportRecorder reports;
        // "CreateText" is refused with one halt report and leaves the current text in place.
        text->AcceptMessage(Message("CreateText", "shown"));
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().title, "Halt occured");
        EXPECT_EQ(reports.Last().message, "It seems to be wrong");
        EXPECT_EQ(text->GetText(), shown);
    }
    testsupport::ReportRecorder reports;
    text->AcceptMessage(Message("SetText", "nothing"));
    ASSERT_EQ(reports.Count(), 1u);
    // One report for the unknown id. The widget then holds no text at all instead of keeping
    // "shown".
    EXPECT_EQ(reports.Last().message, "resource 'nothing' of type 'class Render::Text' not found");
    EXPECT_EQ(text->GetText(), nullptr);
    // A widget left with no text still goes through a draw.
    DrawWidgets({text.get()});
}

TEST_F(StaticTextTest, ATextElementWithoutNameIsAStaticTextNamedEmpty) {
    // The "Text" tag alone selects a StaticText. A missing name attribute gives an empty name.
    GUI::Widget::HardPtr widget = MakeWidget("<Text/>");
    EXPECT_NE(dynamic_cast<GUI::StaticText*>(widget.get()), nullptr);
    EXPECT_EQ(widget->name, "");
}

// Presses on a text or a solid rectangle are never taken: the panel below them in
// the layer gets them.
TEST_F(StaticTextTest, PressesGoThroughToThePanelBeneath) {
    AddTexture("floor", 60, 60, Color(0, 0, 255, 255));
    AddText("caption", "Caption");
    // The layer is built in the order floor, caption, cover, so the solid rectangle sits on top.
    Layer* layer = ShowLayer(
        "<Layer name='stack'><Controls>"
        "<Panel name='floor' freeze='true'><position x='0' y='0'/><texture name='floor'/></Panel>"
        "<Text name='caption'><position x='5' y='5' width='50' height='50'/>"
        "<text id='caption'/></Text>"
        "<SolidRect name='cover'><rectangle x='0' y='0' width='60' height='60'/></SolidRect>"
        "</Controls></Layer>");
    ASSERT_NE(layer, nullptr);
    GUI::Widget* floor = layer->getWidget("floor");
    ASSERT_NE(floor, nullptr);
    // (20, 20) lies inside all three widgets: the floor and the cover span 0..59, and the caption
    // spans 5..54. The floor getting the press shows that both widgets above it let it through.
    PointerTo(IPoint(20, 20));
    LeftDown();
    EXPECT_TRUE(floor->IsPressed());
    LeftUp();
    EXPECT_FALSE(layer->getWidget("caption")->IsPressed());
    EXPECT_FALSE(layer->getWidget("cover")->IsPressed());
}

TEST_F(SolidRectTest, FillsItsRectangleInItsColourIgnoringPosition) {
    // The rectangle replaces the position element, so (90, 90) plays no part. Green is left out
    // and comes out as 255, which together with r=255 and b=0 gives yellow. freeze='false' and
    // static='false' have no effect.
    auto rect = Make<GUI::SolidRect>(
        "<SolidRect name='r' freeze='false' static='false'><position x='90' y='90' width='5' "
        "height='5'/><color r='255' b='0'/><rectangle x='10' y='20' width='30' height='15'/>"
        "</SolidRect>");
    EXPECT_EQ(rect->name, "r");
    EXPECT_EQ(rect->clientRect, IRect(10, 20, 30, 15));
    EXPECT_EQ(rect->position, IPoint(10, 20));
    EXPECT_EQ(rect->getColor(), Color(255, 255, 0, 255));
    EXPECT_TRUE(rect->IsFrozen());
    EXPECT_TRUE(rect->IsStatic());
    // A press inside its rectangle is still not taken.
    EXPECT_FALSE(rect->MouseDown(IPoint(15, 25)));

    DrawWidgets({rect.get()});
    const Color yellow(255, 255, 0, 255);
    // Exactly 30 x 15 = 450 yellow pixels, all of them inside the rectangle and none anywhere
    // else.
    EXPECT_EQ(CountColor(IRect(10, 20, 30, 15), yellow, 0), 30 * 15);
    EXPECT_EQ(CountColor(IRect(0, 0, kScreenWidth, kScreenHeight), yellow, 0), 30 * 15);
    EXPECT_TRUE(HasColor(92, 92, kBlack));
}

TEST_F(SolidRectTest, WithoutRectangleOrVisibilityItDrawsNothing) {
    // With no rectangle the client rect is empty. visible='no' hides the second widget.
    auto empty = Make<GUI::SolidRect>("<SolidRect><color r='200' g='0' b='0'/></SolidRect>");
    EXPECT_EQ(empty->clientRect, IRect(0, 0, 0, 0));
    auto hidden = Make<GUI::SolidRect>(
        "<SolidRect visible='no'><rectangle x='0' y='0' width='10' height='10'/></SolidRect>");
    EXPECT_FALSE(hidden->isVisible());
    DrawWidgets({empty.get(), hidden.get()});
    EXPECT_EQ(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)), 0);
}

// The colour is drawn untextured: a texture bound before does not show through,
// and texturing is on again afterwards.
TEST_F(SolidRectTest, DrawsUntexturedBetweenTexturedWidgets) {
    // Panels at x 0 and x 40 draw the 10 x 10 green texture on either side of the rectangle, which
    // covers x 20..29.
    AddTexture("green", 10, 10, Color(0, 255, 0, 255));
    auto before = Make<GUI::Panel>("<Panel><position x='0' y='0'/><texture name='green'/></Panel>");
    auto rect = Make<GUI::SolidRect>(
        "<SolidRect><color r='255' g='0' b='255'/><rectangle x='20' y='0' width='10' "
        "height='10'/></SolidRect>");
    auto after = Make<GUI::Panel>("<Panel><position x='40' y='0'/><texture name='green'/></Panel>");
    DrawWidgets({before.get(), rect.get(), after.get()});
    // Pure magenta shows that the green texture bound just before did not tint the fill. Green at
    // x 45 shows that texturing is back for the next panel.
    EXPECT_TRUE(HasColor(25, 5, Color(255, 0, 255, 255), 0));
    EXPECT_TRUE(HasColor(45, 5, Color(0, 255, 0, 255), 0));
}

}  // namespace

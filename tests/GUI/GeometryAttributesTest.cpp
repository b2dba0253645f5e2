// The stock widgets' geometry attributes from layer XML: every one goes through the
// same range check, so that values near the int limits are reported and left out,
// and the widget then reads, draws and takes input within int (clean under the
// sanitizers); values at the ends of the ranges are taken.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Core/WidgetFactory.h"
#include "GUI/Button.h"
#include "GUI/CheckButton.h"
#include "GUI/MessageWidget.h"
#include "GUI/RoundButton.h"
#include "GUI/Slider.h"
#include "GUI/SmoothButton.h"
#include "GUI/TextList.h"
#include "Support/ReportRecorder.h"
#include "Support/WidgetKit.h"

namespace {

// Fixture for every case below: after the kit's own setup it registers the video widget type that
// the VideoWidget case builds, three 8 x 8 textures of distinct colours, and the text "t" that the
// button cases and the loop's "SetText" refer to.
class GeometryAttributesTest : public testsupport::WidgetKit {
protected:
    void SetUp() override {
        testsupport::WidgetKit::SetUp();
        RegisterVideoWidgetType();
        AddTexture("a", 8, 8, kRed);
        AddTexture("b", 8, 8, kGreen);
        AddTexture("c", 8, 8, kBlue);
        AddText("t", "Hi");
    }
};

// Casts a built widget to the type its case expects; a widget of another type is recorded as a
// failure by EXPECT_NE.
template <class W>
W& As(GUI::Widget& widget) {
    W* typed = dynamic_cast<W*>(&widget);
    EXPECT_NE(typed, nullptr);
    return *typed;
}

TEST_F(GeometryAttributesTest, OutOfRangeValuesAreReportedAndLeftOut) {
    using GUI::Widget;
    // One element to build, the titles of the reports its parsing must raise (in order), and a
    // check run after the widget has taken the text and been drawn.
    struct Case {
        const char* xml;
        std::vector<std::string> titles;
        std::function<void(Widget&)> check;
    };
    const Case cases[] = {
        {"<Button name='ok'><position x='4' y='4'/><state normal='a'/><rectangle "
         "x='2147483647' y='0' width='20' height='20'/></Button>",
         {"Rectangle attribute 'x' of widget 'ok' is out of range: 2147483647"},
         [](Widget& w) {
             // The rectangle is dropped whole, so the client rectangle starts at the <position>
             // (4, 4), and the text sits at (10, 10), half of the 20 x 20 size.
             EXPECT_EQ(w.clientRect, IRect(4, 4, 20, 20));
             EXPECT_EQ(As<GUI::SmoothButton>(w).GetTextPosition(), IPoint(10, 10));
         }},
        {"<Button name='ok'><state normal='a'/><text id='t'/><textPosition><point "
         "x='-2147483648' y='3'/></textPosition></Button>",
         {"Point attribute 'x' of widget 'ok' is out of range: -2147483648"},
         [](Widget& w) { EXPECT_EQ(As<GUI::SmoothButton>(w).GetTextPosition(), IPoint(0, 3)); }},
        {"<OldButton name='old' signal='input'><position x='4' y='4'/><rectangle x='1' y='1' "
         "width='2147483647' height='9'/><clientRect x='-1000001' y='0' width='5' height='5'/>"
         "<textPosition x='3' y='1000001'/></OldButton>",
         {"Rectangle attribute 'width' of widget 'old' is out of range: 2147483647",
          "ClientRect attribute 'x' of widget 'old' is out of range: -1000001",
          "TextPosition attribute 'y' of widget 'old' is out of range: 1000001"},
         [](Widget& w) {
             // The rectangle's x and y (1, 1) still move the button; the dropped clientRect x
             // counts as 0, so the client rectangle starts at 1 + 0 and 1 + 0.
             EXPECT_EQ(w.position, IPoint(1, 1));
             EXPECT_EQ(w.clientRect, IRect(1, 1, 5, 5));
             // The dropped y of the text position counts as 0, giving (3, 0).
             EXPECT_EQ(As<GUI::Button>(w).GetTextPosition(), IPoint(3, 0));
         }},
        {"<CheckBox name='c'><position x='80' y='4'/><text id='t'/><textPosition><point "
         "x='2147483647' y='2'/></textPosition><state on='a' off='b'/></CheckBox>",
         {"Point attribute 'x' of widget 'c' is out of range: 2147483647"},
         [](Widget& w) { EXPECT_EQ(As<GUI::CheckButton>(w).GetTextPosition(), IPoint(0, 2)); }},
        // The round button reads its own position.
        {"<RoundButton name='rb'><position x='2147483647' y='20'/><textOffset x='2147483647' "
         "y='2'/><pressOffset x='1' y='-1000001'/><ball core='a' text='c' shadowText='a'/>"
         "<shadow normal='a'/><shadow pressed='b'/><board tex='b' x='5' y='2147483647'/>"
         "</RoundButton>",
         {"Position attribute 'x' of widget 'rb' is out of range: 2147483647",
          "TextOffset attribute 'x' of widget 'rb' is out of range: 2147483647",
          "PressOffset attribute 'y' of widget 'rb' is out of range: -1000001",
          "Board attribute 'y' of widget 'rb' is out of range: 2147483647"},
         [](Widget& w) {
             // The dropped x counts as 0; the y of 20 is kept.
             EXPECT_EQ(w.position, IPoint(0, 20));
             // The centre (4, 24) is the position (0, 20) moved by half of the 8 x 8 textures.
             EXPECT_EQ(As<GUI::RoundButton>(w).GetCentre(), IPoint(4, 24));
             // The caption 2 above the position, the board 5 right of it.
             EXPECT_TRUE(HasColor(4, 29, kBlue));
             // The board's x of 5 is kept and its dropped y counts as 0, so the green board placed
             // from (5, 20) covers (10, 21).
             EXPECT_TRUE(HasColor(10, 21, kGreen));
         }},
        {"<ListBox name='list' width='2147483647' step='2147483647' numOfItems='2147483647'>"
         "<position x='64' y='70'/><font normal='KitSans' active='KitSans'/><items>"
         "<item>red</item><item>green</item></items></ListBox>",
         {"ListBox attribute 'width' of widget 'list' is out of range: 2147483647",
          "ListBox attribute 'step' of widget 'list' is out of range: 2147483647",
          "ListBox attribute 'numOfItems' of widget 'list' is out of range: 2147483647"},
         [](Widget& w) {
             // The dropped width leaves 0, and the dropped step and item count leave 52 and 3.
             EXPECT_EQ(w.GetWidth(), 0);
             EXPECT_EQ(As<GUI::TextList>(w).GetStep(), 52);
             EXPECT_EQ(As<GUI::TextList>(w).GetNumOfItems(), 3);
         }},
        {"<ListBox name='list' numOfItems='-1'><font normal='KitSans' active='KitSans'/></ListBox>",
         {"ListBox attribute 'numOfItems' of widget 'list' is out of range: -1"},
         [](Widget& w) { EXPECT_EQ(As<GUI::TextList>(w).GetNumOfItems(), 3); }},
        {"<MessageWidget name='box' tileTexture='a' space='1e30'><position x='60' y='60'/>"
         "</MessageWidget>",
         {"MessageWidget attribute 'space' of widget 'box' is out of range: 1e+30"},
         [](Widget& w) { EXPECT_EQ(As<GUI::MessageWidget>(w).GetSpace(), 20.0f); }},
        {"<MessageWidget name='box' tileTexture='a' space='nan'/>",
         {"MessageWidget attribute 'space' of widget 'box' is out of range: nan"},
         [](Widget& w) { EXPECT_EQ(As<GUI::MessageWidget>(w).GetSpace(), 20.0f); }},
        {"<Slider name='s'><manipulatorOffset><at x='2147483647' y='1'/></manipulatorOffset>"
         "<limitOffsets min='-2147483648' max='2147483647'/><state inactive='a' "
         "manipulator='b'/></Slider>",
         {"At attribute 'x' of widget 's' is out of range: 2147483647",
          "LimitOffsets attribute 'min' of widget 's' is out of range: -2147483648",
          "LimitOffsets attribute 'max' of widget 's' is out of range: 2147483647"},
         [](Widget& w) {
             // The offset's dropped x counts as 0, both dropped limits stay 0, and the length
             // comes out as 8, the size of the 8 x 8 textures.
             const GUI::Slider& slider = As<GUI::Slider>(w);
             EXPECT_EQ(slider.GetManipulatorOffset(), IPoint(0, 1));
             EXPECT_EQ(slider.GetMin(), 0);
             EXPECT_EQ(slider.GetMax(), 0);
             EXPECT_EQ(slider.GetLength(), 8);
         }},
        {"<EditBoxFT name='e'><position x='10' y='10'/><font name='KitSans'/><adjust "
         "width='2147483647'/><centered/></EditBoxFT>",
         {"Adjust attribute 'width' of widget 'e' is out of range: 2147483647"},
         [](Widget& w) { EXPECT_FALSE(w.MouseDown(IPoint(10, 12))); }},
        {"<SolidRect name='r'><rectangle x='0' y='-2147483648' width='2147483647' height='10'/>"
         "</SolidRect>",
         {"Rectangle attribute 'y' of widget 'r' is out of range: -2147483648",
          "Rectangle attribute 'width' of widget 'r' is out of range: 2147483647"},
         [](Widget& w) { EXPECT_EQ(w.clientRect, IRect(0, 0, 0, 10)); }},
        {"<VideoWidget name='v'><rectangle x='2147483647' y='5' width='32' height='24'/>"
         "</VideoWidget>",
         {"Rectangle attribute 'x' of widget 'v' is out of range: 2147483647"},
         [](Widget& w) {
             // The dropped x counts as 0 for both the position and the rectangle; y and the size
             // are kept.
             EXPECT_EQ(w.position, IPoint(0, 5));
             EXPECT_EQ(w.clientRect, IRect(0, 5, 32, 24));
         }},
        // The ends of the ranges are taken.
        {"<SolidRect name='edge'><rectangle x='-1000000' y='1000000' width='1000000' "
         "height='-1000000'/></SolidRect>",
         {},
         [](Widget& w) { EXPECT_EQ(w.clientRect, IRect(-1000000, 1000000, 1000000, -1000000)); }},
        {"<ListBox name='long' width='1000000' step='1000000' numOfItems='1000'><position "
         "x='-1000000' y='1000000'/><font normal='KitSans' active='KitSans'/><items>"
         "<item>a</item></items></ListBox>",
         {},
         [](Widget& w) {
             // A step of 1000000 and 1000 items are accepted and no report is raised, so both
             // values lie inside the checked range.
             EXPECT_EQ(As<GUI::TextList>(w).GetStep(), 1000000);
             EXPECT_EQ(As<GUI::TextList>(w).GetNumOfItems(), 1000);
         }},
    };
    // Selected before the loop so that the KitSans font named by the list and edit box cases is
    // found.
    UseKitFont();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        // Opened before the widget is built, so the reports raised while its XML is parsed are
        // caught.
        testsupport::ReportRecorder reports;
        GUI::Widget::HardPtr widget = MakeWidget(c.xml);
        // ASSERT ends the whole test here, so the cases after a widget that fails to build are not
        // run.
        ASSERT_NE(widget, nullptr);
        std::vector<std::string> titles;
        for (const Checks::Report& r : reports.Reports()) {
            titles.push_back(r.title);
        }
        // Compared as vectors, so both the count and the order of the titles must match.
        EXPECT_EQ(titles, c.titles);
        // Cleared so the final count holds only reports raised by the text, drawing, input and
        // update below.
        reports.Clear();
        widget->AcceptMessage(Message("SetText", "t"));
        DrawWidgets({widget.get()});
        c.check(*widget);
        // A point near the top left, one inside the list case's area at (64, 70), and one off
        // screen at negative coordinates, each moved to, pressed and released through the tree
        // calls.
        for (const IPoint& p : {IPoint(5, 5), IPoint(64, 71), IPoint(-5, -5)}) {
            widget->MouseMoveTree(p);
            widget->MouseDownTree(p);
            widget->MouseUpTree(p);
        }
        // One update of a frame step after the input, so per-frame work also runs with the checked
        // values.
        widget->UpdateTree(kFrameStep);
        // Any report from the text, drawing, input or update fails the case.
        EXPECT_EQ(reports.Count(), 0u);
    }
}

}  // namespace

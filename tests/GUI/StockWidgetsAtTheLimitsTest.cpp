// Every stock widget placed at the limits: places and sizes a script gives through
// the Lua setters are held within the range layer files have, and places C++ code
// gives at the limits of int, with points at those limits, go through moves,
// presses, drags, releases and a drawn frame without leaving int (the sanitizer
// build reports any overflow on the way). The place and rectangle a script reads
// are copies, so writing them moves nothing.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <limits>
#include <string>

#include "Core/Message.h"
#include "Core/WidgetFactory.h"
#include "GUI/GeometryAttributes.h"
#include "GUI/Widget.h"
#include "Layer/Layer.h"
#include "Support/ReportRecorder.h"
#include "Support/WidgetKit.h"
#include "Utils/Vector3.h"

namespace {

using testsupport::Picture;

const int kLow = std::numeric_limits<int>::min();
const int kHigh = std::numeric_limits<int>::max();
const int kHeld = GUI::kLargestCoordinate;

GUI::Widget* CreatePlainWidget(rapidxml::xml_node<char>* elem) {
    rapidxml::xml_attribute<char>* name = elem->first_attribute("name");
    return new GUI::Widget(name ? name->value() : "", elem);
}

// One widget of every stock type that does arithmetic on its place or size, each
// with the parts that take part in it (masks, captions, offsets, mirrored images),
// all on screen. The plain widget can be dragged.
const char* const kLimitsLayer =
    "<Layer name='limits'><Controls>"
    "<PlainWidget name='base'><position x='10' y='10' width='20' height='20'/>"
    "<input_mask><texture name='mask'/></input_mask></PlainWidget>"
    "<RoundButton name='rb'><position x='30' y='10'/><textOffset x='4' y='4'/>"
    "<pressOffset x='2' y='-2'/><ball core='ball' text='caption' shadowText='clear'/>"
    "<shadow normal='clear'/><shadow pressed='clear'/><board tex='grey' x='2' y='2'/>"
    "</RoundButton>"
    "<CheckBox name='check'><position x='60' y='10'/><textPosition><p x='20' y='0'/>"
    "</textPosition><text id='label'/><state on='green' off='grey'/></CheckBox>"
    "<Button name='ok'><position x='90' y='10'/><text id='label'/>"
    "<state normal='grey' active='green' pressed='red'/></Button>"
    "<OldButton name='old' signal='both'><position x='4' y='40'/><text id='label'/>"
    "<state normal='grey' pressed='red'/></OldButton>"
    "<ListBox name='list' width='60' step='20'><position x='64' y='100'/>"
    "<font normal='KitSans' active='KitSans'/>"
    "<items><item>a</item><item>b</item><item>c</item></items></ListBox>"
    "<StretchBoxPanel name='frame' mouse_active=''><position x='40' y='40' width='30' "
    "height='20'/><box texture='grey' left='2' right='2' top='2' bottom='2'/>"
    "</StretchBoxPanel>"
    "<MessageWidget name='box' tileTexture='grey' shadowTexture='red' space='4'>"
    "<position x='64' y='64'/></MessageWidget>"
    "<Panel name='pic'><position x='80' y='40'/><texture name='red' mirror='true'/></Panel>"
    "<Slideshow name='slides' mirror='true'><position x='100' y='40'/>"
    "<slide textureId='green' textId='label'/></Slideshow>"
    "<EditBoxFT name='name'><position x='4' y='70'/><font name='KitSans'/>"
    "<adjust width='50'/><centered/></EditBoxFT>"
    "<Slider name='volume'><position x='4' y='110'/>"
    "<manipulatorOffset><point x='0' y='0'/></manipulatorOffset>"
    "<state inactive='grey' active='green' manipulator='red'/>"
    "<limitOffsets min='0' max='100'/></Slider>"
    "<ProgressBar name='bar'><position x='30' y='90'/><texture back='grey' front='green'/>"
    "<scale from='0' to='16'/></ProgressBar>"
    "<Text name='text'><position x='90' y='90'/><text id='label'/></Text>"
    "<SolidRect name='shade'><color r='0' g='0' b='80'/>"
    "<rectangle x='0' y='120' width='128' height='8'/></SolidRect>"
    "<VideoWidget name='video'><rectangle x='0' y='0' width='32' height='24'/></VideoWidget>"
    "</Controls></Layer>";

const char* const kWidgetNames[] = {"base", "name",  "pic", "slides", "volume", "bar",
                                    "text", "shade", "rb",  "check",  "ok",     "old",
                                    "list", "frame", "box", "video"};

class StockWidgetsAtTheLimits : public testsupport::WidgetKit {
protected:
    void SetUp() override {
        testsupport::WidgetKit::SetUp();
        RegisterWidgetType("PlainWidget", &CreatePlainWidget);
        RegisterVideoWidgetType();
        AddTexture("mask", 20, 20, kGrey, 128);
        AddTexture("ball", 20, 20, kRed);
        AddTexture("clear", 4, 4, kClear);
        AddTexture("caption", 8, 6, kGold);
        AddTexture("grey", 16, 16, kGrey);
        AddTexture("green", 16, 16, kGreen);
        AddTexture("red", 16, 16, kRed);
        AddText("label", "ab");
        layer_ = ShowLayer(kLimitsLayer);
        ASSERT_NE(layer_, nullptr);
        ASSERT_EQ(layer_->GetWidgets().size(), std::size(kWidgetNames));
        Find("box").AcceptMessage(Message("SetText", "label"));
        Find("name").AcceptMessage(Message("Set", "typed"));
        for (const GUI::Widget::HardPtr& widget : layer_->GetWidgets()) {
            widget->setVisible(false);
        }
    }
    void TearDown() override {
        RunLua("w = nil");
        testsupport::WidgetKit::TearDown();
    }

    GUI::Widget& Find(const std::string& name) {
        GUI::Widget* widget = layer_->getWidget(name);
        EXPECT_NE(widget, nullptr) << name;
        return *widget;
    }

    // The one widget shown: a frame drawn where it was placed, the pointer moved,
    // pressed, dragged and released at ordinary points through the input state,
    // then points at the limits of int handed to the widget's tree, as a parent far
    // away or a layer's transform hands them, and a frame drawn where that left it.
    void DriveAndDraw(GUI::Widget& widget) {
        widget.setVisible(true);
        // The centre is asked for as a layer turns about it; the layer then stays
        // unturned about the origin.
        layer_->UpdateRotateCenter(widget.name);
        layer_->centerRotation = math::Vector3(0.0f, 0.0f, 0.0f);
        Frame();
        PointerTo(IPoint(1, 1));
        LeftDown();
        PointerTo(IPoint(8, 8));
        PointerTo(IPoint(64, 64));
        LeftUp();
        widget.MouseMoveTree(IPoint(kLow, kLow));
        widget.MouseDownTree(IPoint(kLow, kLow));
        widget.MouseMoveTree(IPoint(kHigh, kHigh));
        widget.MouseMoveTree(IPoint(kLow, kHigh));
        widget.MouseUpTree(IPoint(kHigh, kLow));
        Frame();
        widget.setVisible(false);
    }

    Layer* layer_ = nullptr;
};

TEST_F(StockWidgetsAtTheLimits, GeometryFromTheLuaSettersIsHeldWithinTheLayerRange) {
    struct Setter {
        const char* lua;
        IPoint position;
        // Else the widget's own size at the position.
        bool setsRect;
        IRect rect;
    };
    const Setter setters[] = {
        {"w:setPosition(IPoint(2147483647, -2147483648))", {kHeld, -kHeld}, false, {}},
        {"w:setPosition(IPoint(-5000000, 5000000))", {-kHeld, kHeld}, false, {}},
        {"w:setClientRect(IRect(-2147483648, 2147483647, 2147483647, -2147483648))",
         {-kHeld, kHeld},
         true,
         {-kHeld, kHeld, kHeld, -kHeld}},
        // The centre is held and so is the place it gives; the hit rectangle stays.
        {"w:setClientRect(IRect(0, 0, 2, 2)); w:SetCenterPosition(IPoint(2147483647, 2147483647))",
         {kHeld - 1, kHeld - 1},
         true,
         {0, 0, 2, 2}},
        {"w:setClientRect(IRect(0, 0, 100, 100)); w:SetCenterPosition(IPoint(-2147483648, 0))",
         {-kHeld, -50},
         true,
         {0, 0, 100, 100}},
        {"w.initPosition = IPoint(-2147483648, 5000000); w:ResetPosition()",
         {-kHeld, kHeld},
         false,
         {}},
    };
    for (const char* name : kWidgetNames) {
        GUI::Widget& widget = Find(name);
        RunLua(std::string("w = GUI:getLayer('limits'):getWidget('") + name + "')");
        for (const Setter& setter : setters) {
            SCOPED_TRACE(std::string(name) + ": " + setter.lua);
            RunLua(setter.lua);
            EXPECT_EQ(widget.position, setter.position);
            const IRect rect = setter.setsRect
                                   ? setter.rect
                                   : IRect(setter.position, widget.GetWidth(), widget.GetHeight());
            EXPECT_EQ(widget.clientRect, rect);
            DriveAndDraw(widget);
        }
        // Numbers beyond int, in whatever int the conversion from Lua makes of them.
        SCOPED_TRACE(std::string(name) + ": beyond int");
        RunLua(
            "local ok, p = pcall(IPoint, 2^31, -2^31 - 1)\n"
            "if ok then w:setPosition(p); w.initPosition = p; w:SetCenterPosition(p) end\n"
            "ok, r = pcall(IRect, 2^32 + 2^31, -2^40, 2^31, -2^31 - 1)\n"
            "if ok then w:setClientRect(r) end\n");
        for (int coordinate : {widget.position.x, widget.position.y, widget.initPosition.x,
                               widget.initPosition.y, widget.clientRect.x, widget.clientRect.y,
                               widget.clientRect.width, widget.clientRect.height}) {
            EXPECT_GE(coordinate, -kHeld);
            EXPECT_LE(coordinate, kHeld);
        }
        DriveAndDraw(widget);
    }
}

TEST_F(StockWidgetsAtTheLimits, GeometryFromCppAtTheLimitsOfInt) {
    struct Placement {
        const char* what;
        std::function<void(GUI::Widget&)> place;
    };
    const Placement placements[] = {
        {"at the top right", [](GUI::Widget& w) { w.setPosition(IPoint(kHigh, kHigh)); }},
        {"at the bottom left", [](GUI::Widget& w) { w.setPosition(IPoint(kLow, kLow)); }},
        {"at the top right, sized to the bottom left",
         [](GUI::Widget& w) { w.setClientRect(IRect(kHigh, kHigh, kLow, kLow)); }},
        {"from the bottom left over the lower half of int",
         [](GUI::Widget& w) { w.setClientRect(IRect(kLow, kLow, kHigh, kHigh)); }},
        {"on screen, drawn from the top right",
         [](GUI::Widget& w) {
             w.setClientRect(IRect(0, 0, 20, 20));
             w.SetCenterPosition(IPoint(kHigh, kHigh));
         }},
        {"on screen, drawn from the bottom left",
         [](GUI::Widget& w) {
             w.setClientRect(IRect(0, 0, 20, 20));
             w.SetCenterPosition(IPoint(kLow, kLow));
         }},
        {"on screen, drawn from the corner of int",
         [](GUI::Widget& w) {
             w.setClientRect(IRect(0, 0, 20, 20));
             w.position = IPoint(kLow, kLow);
         }},
        {"on screen, sized to the top right",
         [](GUI::Widget& w) { w.setClientRect(IRect(1, 1, kHigh, kHigh)); }},
    };
    for (const char* name : kWidgetNames) {
        GUI::Widget& widget = Find(name);
        const IRect start = widget.clientRect;
        for (const Placement& placement : placements) {
            SCOPED_TRACE(std::string(name) + " " + placement.what);
            widget.setClientRect(start);
            placement.place(widget);
            // Float points hold places within 2^24 only (FPoint): a caption or a
            // bar drawn farther off is reported there, and nothing else is.
            testsupport::ReportRecorder reports;
            DriveAndDraw(widget);
            for (const Checks::Report& report : reports.Reports()) {
                EXPECT_NE(report.file.find("src/Utils/FPoint.cpp"), std::string::npos)
                    << report.text;
            }
        }
    }
}

// The read-only properties hand a script copies: writing a field of one, or adding
// to it, leaves the widget where it was, its place and hit rectangle in agreement,
// and a frame drawn there reports nothing; assigning a property is an error.
TEST_F(StockWidgetsAtTheLimits, WritesToTheReadOnlyPlaceAndRectangleLeaveTheWidget) {
    const char* const writes[] = {
        "w.position.x = 2147483647",
        "w.position.y = -2147483648",
        "w.position.x = 7",
        "w.clientRect.x = -2147483648",
        "w.clientRect.y = 2147483647",
        "w.clientRect.width = 2147483647",
        "w.clientRect.height = -2147483648",
        "w.position:Add(IPoint(1000000000, 0))",
        "w.position:Add(IPoint(3, -3))",
    };
    struct Assignment {
        const char* lua;
        const char* error;
    };
    const Assignment assignments[] = {
        {"w.position = IPoint(1, 1)", "property 'position' is read only"},
        {"w.clientRect = IRect(1, 1, 2, 2)", "property 'clientRect' is read only"},
    };
    for (const char* name : kWidgetNames) {
        GUI::Widget& widget = Find(name);
        widget.setPosition(IPoint(12, 34));
        const IPoint position = widget.position;
        const IRect rect = widget.clientRect;
        const IPoint size(widget.GetWidth(), widget.GetHeight());
        RunLua(std::string("w = GUI:getLayer('limits'):getWidget('") + name + "')");
        widget.setVisible(true);
        for (const char* write : writes) {
            SCOPED_TRACE(std::string(name) + ": " + write);
            widget.setPosition(position);
            RunLua(write);
            EXPECT_EQ(widget.position, position);
            EXPECT_EQ(widget.clientRect, rect);
            EXPECT_EQ(IPoint(widget.GetWidth(), widget.GetHeight()), size);
            EXPECT_EQ(widget.clientRect,
                      IRect(widget.position, widget.GetWidth(), widget.GetHeight()));
            Frame();
        }
        for (const Assignment& assignment : assignments) {
            SCOPED_TRACE(std::string(name) + ": " + assignment.lua);
            widget.setPosition(position);
            RunLua(std::string("ok, message = pcall(function() ") + assignment.lua + " end)");
            EXPECT_EQ(LuaString("ok"), "false");
            EXPECT_EQ(LuaString("message"), assignment.error);
            EXPECT_EQ(widget.position, position);
            EXPECT_EQ(widget.clientRect, rect);
        }
        widget.setVisible(false);
    }
    RunLua("ok, message = nil, nil");
}

// A video's place from its "SetPosition" message is script text too.
TEST_F(StockWidgetsAtTheLimits, AVideoPlaceFromAMessageIsHeld) {
    GUI::Widget& video = Find("video");
    RunLua(
        "local v = GUI:getLayer('limits'):getWidget('video')\n"
        "v:AcceptMessage(Message('SetPosition', '2147483647;-2147483648;5000000;-1000001'))\n");
    EXPECT_EQ(video.clientRect, IRect(kHeld, -kHeld, kHeld, -kHeld));
    EXPECT_EQ(video.position, IPoint(kHeld, -kHeld));
    RunLua(
        "GUI:getLayer('limits'):getWidget('video'):AcceptMessage("
        "Message('SetPosition', '-2147483648;3000000'))\n");
    EXPECT_EQ(video.clientRect, IRect(-kHeld, kHeld, kHeld, -kHeld));
    EXPECT_EQ(video.position, IPoint(-kHeld, kHeld));
    DriveAndDraw(video);
}

}  // namespace

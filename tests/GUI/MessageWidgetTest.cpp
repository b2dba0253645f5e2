// The message widget: its element, the box and the three-by-three grids that
// "SetText" builds, the debug lines, drawing from the buffers and directly (the
// same pixels), the shadow's place, "press" on every release, and the boxes left
// without text or background by ids the registry lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Core/Log.h"
#include "GUI/MessageWidget.h"
#include "Support/HeadlessGL.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using testsupport::Picture;

class MessageWidgetTest : public testsupport::WidgetKit {
protected:
    // A text that measures exactly width x height: one inline picture of that size.
    void AddSizedText(const std::string& id, int width, int height) {
        AddTexture(id + "Picture", width, height, kClear);
        AddText(id, "{img src=#" + id + "Picture}");
    }

    // The edges of the nine quads of a buffer, cell by cell from the bottom left,
    // as "x0..x1 x y0..y1".
    static std::vector<float> QuadEdges(const Render::VertexBufferBuilder& buffer, int quad) {
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (int i = 0; i < 6; ++i) {
            const Render::Vertex& v = buffer.GetVertices()[size_t(quad * 6 + i)];
            x0 = std::min(x0, v.x);
            x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y);
            y1 = std::max(y1, v.y);
        }
        return {x0, x1, y0, y1};
    }
};

TEST_F(MessageWidgetTest, ReadsItsElement) {
    AddTexture("tile", 12, 12, kGrey);
    AddTexture("shade", 12, 12, kBlack);
    auto box = Make<GUI::MessageWidget>(
        "<MessageWidget name='box' tileTexture='tile' shadowTexture='shade' space='7.5'/>");
    EXPECT_NE(box->GetTileTexture(), nullptr);
    EXPECT_NE(box->GetShadowTexture(), nullptr);
    EXPECT_EQ(box->GetSpace(), 7.5f);
    EXPECT_FALSE(box->DrawsDirect());
    EXPECT_EQ(box->GetText(), nullptr);
    EXPECT_EQ(box->GetTileBuffer().GetCount(), 0);
    auto plain = Make<GUI::MessageWidget>("<MessageWidget tileTexture='tile'/>");
    EXPECT_EQ(plain->GetShadowTexture(), nullptr);
    EXPECT_EQ(plain->GetSpace(), 20.0f);
}

// A 96 x 96 tile, space 20 and a 200 x 30 text: a 240 x 70 box whose corners keep
// 96 x 0.3333 pixels and whose middle column and row stretch over the rest.
TEST_F(MessageWidgetTest, BoxAndGridOfTheText) {
    AddTexture("tile", 96, 96, kGrey);
    AddTexture("shade", 96, 96, kBlack);
    AddSizedText("long", 200, 30);
    auto box = Make<GUI::MessageWidget>(
        "<MessageWidget name='box' tileTexture='tile' shadowTexture='shade'>"
        "<position x='50' y='60'/></MessageWidget>");
    testsupport::LogRecorder::Instance().Take(Log::DEBUG);
    box->AcceptMessage(Message("SetText", "long"));
    ASSERT_NE(box->GetText(), nullptr);
    ASSERT_EQ(box->GetText()->GetSize(), IPoint(200, 30));
    EXPECT_EQ(box->clientRect, IRect(50, 60, 240, 70));

    const std::string xy = "xy = {xStart: 0, xEnd: 96, yStart: 0, yEnd: 96}";
    const std::string uv = "uv = {xStart: 0, xEnd: 1, yStart: 0, yEnd: 1}";
    std::vector<std::string> debug;
    for (const std::string& line : testsupport::LogRecorder::Instance().Take(Log::DEBUG)) {
        if (line.rfind("xy = ", 0) == 0 || line.rfind("uv = ", 0) == 0) {
            debug.push_back(line);
        }
    }
    EXPECT_EQ(debug, (std::vector<std::string>{xy, uv, xy, uv}));

    const float corner = 31.9968f;
    const float xs[4] = {0.0f, corner, corner + 176.0064f, 240.0f};
    const float ys[4] = {0.0f, corner, corner + 6.0064f, 70.0f};
    for (const Render::VertexBufferBuilder* buffer :
         {&box->GetTileBuffer(), &box->GetShadowBuffer()}) {
        ASSERT_EQ(buffer->GetCount(), 9 * 6);
        for (int quad = 0; quad < 9; ++quad) {
            SCOPED_TRACE(quad);
            const std::vector<float> e = QuadEdges(*buffer, quad);
            EXPECT_NEAR(e[0], xs[quad % 3], 1e-3);
            EXPECT_NEAR(e[1], xs[quad % 3 + 1], 1e-3);
            EXPECT_NEAR(e[2], ys[quad / 3], 1e-3);
            EXPECT_NEAR(e[3], ys[quad / 3 + 1], 1e-3);
        }
    }
}

// A text smaller than the corners grows the box to twice the corner size.
TEST_F(MessageWidgetTest, SmallTextGrowsTheBoxToTheCorners) {
    AddTexture("tile", 96, 96, kGrey);
    AddSizedText("tiny", 10, 4);
    AddSizedText("tall", 10, 100);
    auto box = Make<GUI::MessageWidget>("<MessageWidget tileTexture='tile' space='5'/>");
    box->AcceptMessage(Message("SetText", "tiny"));
    // int(2 x 31.9968)
    EXPECT_EQ(box->clientRect.width, 63);
    EXPECT_EQ(box->clientRect.height, 63);
    std::vector<float> top = QuadEdges(box->GetTileBuffer(), 8);
    EXPECT_NEAR(top[1], 63.9936f, 1e-3);
    box->AcceptMessage(Message("SetText", "tall"));
    EXPECT_EQ(box->clientRect.width, 63);
    EXPECT_EQ(box->clientRect.height, 110);
}

// A box of distinct texels drawn in white: the nine cells land where the grid
// puts them, the same from the buffers and quad by quad; the shadow lies 15
// pixels right and 15 below.
class MessageWidgetDrawTest : public MessageWidgetTest {
protected:
    void SetUp() override {
        MessageWidgetTest::SetUp();
        // A 12 x 12 tile: corner cells red, edge cells green, the centre blue.
        Picture tile(12, 12, kGreen);
        for (const int x : {0, 8}) {
            for (const int y : {0, 8}) {
                tile.Fill(IRect(x, y, 4, 4), kRed);
            }
        }
        tile.Fill(IRect(4, 4, 4, 4), kBlue);
        AddTexture("tile", tile);
        AddTexture("shade", 12, 12, kGrey);
        AddText("empty", "");
    }

    boost::intrusive_ptr<GUI::MessageWidget> Box(const std::string& shadow) {
        return Make<GUI::MessageWidget>("<MessageWidget name='box' tileTexture='tile' " + shadow +
                                        " space='20'><position x='60' y='70'/></MessageWidget>");
    }
};

TEST_F(MessageWidgetDrawTest, NothingBeforeSetText) {
    auto box = Box("shadowTexture='shade'");
    DrawWidgets({box.get()});
    EXPECT_EQ(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)), 0);
}

TEST_F(MessageWidgetDrawTest, BuffersAndDirectDrawingGiveTheSamePixels) {
    auto box = Box("");
    std::vector<std::vector<uint8_t>> scenes;
    for (const int direct : {0, 1, 0}) {
        SCOPED_TRACE(direct);
        box->AcceptMessage(Message("SetText", "empty", direct));
        EXPECT_EQ(box->DrawsDirect(), direct != 0);
        // A 40 x 40 box (the corners are 3.9996 wide) centred on (60, 70).
        ASSERT_EQ(box->GetText()->GetSize(), IPoint(0, 0));
        ASSERT_EQ(box->clientRect.width, 40);
        DrawWidgets({box.get()});
        EXPECT_TRUE(HasColor(41, 51, kRed));
        EXPECT_TRUE(HasColor(78, 88, kRed));
        EXPECT_TRUE(HasColor(60, 51, kGreen));
        EXPECT_TRUE(HasColor(41, 70, kGreen));
        EXPECT_TRUE(HasColor(60, 70, kBlue));
        EXPECT_TRUE(HasColor(39, 70, kBlack));
        EXPECT_TRUE(HasColor(80, 70, kBlack));
        EXPECT_EQ(CountInk(IRect(0, 0, kScreenWidth, kScreenHeight)), 40 * 40);
        scenes.push_back(testsupport::ReadPixels(0, 0, kScreenWidth, kScreenHeight));
    }
    EXPECT_TRUE(scenes[0] == scenes[1]);
    EXPECT_TRUE(scenes[0] == scenes[2]);
}

TEST_F(MessageWidgetDrawTest, ShadowLiesRightAndBelow) {
    auto box = Box("shadowTexture='shade'");
    for (const int direct : {0, 1}) {
        SCOPED_TRACE(direct);
        box->AcceptMessage(Message("SetText", "empty", direct));
        DrawWidgets({box.get()});
        // The box spans 40..79 x 50..89; the shadow 55..94 x 35..74, beneath it.
        EXPECT_TRUE(HasColor(94, 35, kGrey));
        EXPECT_TRUE(HasColor(80, 60, kGrey));
        EXPECT_TRUE(HasColor(55, 49, kGrey));
        EXPECT_TRUE(HasColor(95, 35, kBlack));
        EXPECT_TRUE(HasColor(94, 34, kBlack));
        EXPECT_TRUE(HasColor(54, 40, kBlack));
        EXPECT_TRUE(HasColor(78, 52, kRed));
        EXPECT_EQ(CountColor(IRect(0, 0, kScreenWidth, kScreenHeight), kGrey), 40 * 40 - 25 * 25);
    }
}

// The colour's alpha fades the buffers as it fades the direct quads.
TEST_F(MessageWidgetDrawTest, FadedByTheColoursAlpha) {
    auto box = Box("");
    box->setColor(Color(255, 255, 255, 128));
    for (const int direct : {0, 1}) {
        SCOPED_TRACE(direct);
        box->AcceptMessage(Message("SetText", "empty", direct));
        DrawWidgets({box.get()});
        EXPECT_TRUE(HasColor(60, 70, Color(0, 0, 128, 255)));
    }
}

TEST_F(MessageWidgetTest, EveryReleasePostsPressAndNoPressIsTaken) {
    AddTexture("tile", 12, 12, kGrey);
    AddText("empty", "");
    auto box = Make<GUI::MessageWidget>(
        "<MessageWidget name='box' tileTexture='tile'><position x='60' y='60'/>"
        "</MessageWidget>");
    box->AcceptMessage(Message("SetText", "empty"));
    EXPECT_FALSE(box->MouseDownTree(IPoint(60, 60)));
    box->MouseUpTree(IPoint(60, 60));
    box->MouseUpTree(IPoint(0, 127));
    EXPECT_EQ(TakeQueuedText(), "box/press/0/ box/press/0/");
}

// An unknown text leaves the box without text, sized as for an empty text; an
// unknown or missing tile leaves it without background and shadow while its text
// draws.
TEST_F(MessageWidgetTest, UnknownIdsLeaveTheBoxWithoutThem) {
    AddTexture("tile", 96, 96, kGrey);
    AddTexture("shade", 96, 96, kGrey);
    AddText("hello", "Hello");
    {
        testsupport::ReportRecorder reports;
        auto box = Make<GUI::MessageWidget>(
            "<MessageWidget tileTexture='tile' space='10'><position x='60' y='60'/>"
            "</MessageWidget>");
        box->AcceptMessage(Message("SetText", "hello"));
        box->AcceptMessage(Message("SetText", "nowhere"));
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().message,
                  "resource 'nowhere' of type 'class Render::Text' not found");
        EXPECT_EQ(box->GetText(), nullptr);
        // int(2 x 10), grown to int(2 x 31.9968); the grid itself reaches 63.9936.
        EXPECT_EQ(box->clientRect.width, 63);
        EXPECT_EQ(box->clientRect.height, 63);
        DrawWidgets({box.get()});
        EXPECT_EQ(CountColor(IRect(0, 0, kScreenWidth, kScreenHeight), kGrey), 64 * 64);
    }
    struct Case {
        const char* element;
        const char* report;
    } cases[] = {
        {"<MessageWidget tileTexture='absent' shadowTexture='shade' space='4'>",
         "resource 'absent' of type 'class Render::Texture' not found"},
        {"<MessageWidget shadowTexture='shade' space='4'>",
         "Attribute 'tileTexture' doesn't exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        testsupport::ReportRecorder reports;
        auto box = Make<GUI::MessageWidget>(std::string(c.element) +
                                            "<position x='60' y='60'/></MessageWidget>");
        ASSERT_EQ(reports.Count(), 1u);
        EXPECT_EQ(reports.Last().message, c.report);
        EXPECT_EQ(box->GetTileTexture(), nullptr);
        for (const int direct : {0, 1}) {
            box->AcceptMessage(Message("SetText", "hello", direct));
            EXPECT_EQ(box->GetTileBuffer().GetCount(), 0);
            EXPECT_EQ(box->GetShadowBuffer().GetCount(), 0);
            const IPoint size = box->GetText()->GetSize();
            EXPECT_EQ(box->clientRect.width, size.x + 8);
            DrawWidgets({box.get()});
            EXPECT_EQ(CountColor(IRect(0, 0, kScreenWidth, kScreenHeight), kGrey), 0);
            EXPECT_GT(CountInk(IRect(40, 40, 60, 40)), 20);
        }
        EXPECT_EQ(reports.Count(), 1u);
    }
}

}  // namespace

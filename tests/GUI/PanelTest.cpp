// The panel: size and hit rectangle from its texture, presses on opaque texels
// only, dragging unless frozen, the three drawing forms, "SetTexture" and
// "SetTextureFlippedHor", and textures the registry does not hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GUI/Panel.h"
#include "Support/ReportRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using testsupport::Picture;
using PanelTest = testsupport::WidgetKit;

// The hit rectangle is half-open: with position (10, 20) and a 64 x 32 texture, columns 10 to 73
// and rows 20 to 51 hit, while 74 and 19 fall outside.
TEST_F(PanelTest, TextureGivesSizeAndHitRectangle) {
    AddTexture("wide", 64, 32, kRed);
    auto panel =
        Make<GUI::Panel>("<Panel name='p'><position x='10' y='20'/><texture name='wide'/></Panel>");
    EXPECT_EQ(panel->clientRect, IRect(10, 20, 64, 32));
    EXPECT_EQ(panel->GetWidth(), 64);
    EXPECT_EQ(panel->GetHeight(), 32);
    // The input mask is the texture object itself, so hits follow the texture's own alpha.
    EXPECT_EQ(panel->GetInputMask(), panel->GetTexture());
    EXPECT_TRUE(panel->MouseDown(IPoint(73, 20)));
    // The accepted press is released so that the refused presses below start from an unpressed
    // panel.
    panel->MouseUp(IPoint(73, 20));
    EXPECT_FALSE(panel->MouseDown(IPoint(74, 20)));
    EXPECT_FALSE(panel->MouseDown(IPoint(10, 19)));
    EXPECT_TRUE(panel->MouseDown(IPoint(10, 51)));
}

TEST_F(PanelTest, PressesOnTransparentTexelsAreRefused) {
    // Left half opaque, right half clear; alpha above 128 is opaque to hits.
    AddTexture("half", Picture(16, 8, kRed).Fill(IRect(8, 0, 8, 8), Color(0, 0, 0, 0)), 128);
    auto panel = Make<GUI::Panel>("<Panel><texture name='half'/></Panel>");
    // x = 12 lies in the cleared columns 8 to 15, so the press is refused and leaves the panel
    // unpressed.
    EXPECT_FALSE(panel->MouseDown(IPoint(12, 4)));
    EXPECT_FALSE(panel->IsPressed());
    EXPECT_TRUE(panel->MouseDown(IPoint(3, 4)));
    EXPECT_TRUE(panel->IsPressed());
    // Released before the moves, so hovering is tested with no press held.
    panel->MouseUp(IPoint(3, 4));
    // The pointer over the clear half is not over the panel.
    panel->MouseMove(IPoint(12, 4));
    EXPECT_FALSE(panel->IsMouseOver());
    panel->MouseMove(IPoint(4, 4));
    EXPECT_TRUE(panel->IsMouseOver());
}

// A drag from (10, 10) to (40, 20) moves by (30, 10): only the plain panel ends at (5, 5) + (30,
// 10) = (35, 15); freeze takes the press but keeps the place, and static refuses the press
// whatever freeze says.
TEST_F(PanelTest, PressAndMoveByFreezeAndStatic) {
    AddTexture("tile", 20, 10, kRed);
    struct Case {
        const char* attributes;
        bool taken;
        IPoint positionAfterMove;
    } cases[] = {
        {"", true, IPoint(35, 15)},
        {"freeze='true'", true, IPoint(5, 5)},
        {"static='yes'", false, IPoint(5, 5)},
        {"freeze='1' static='1'", false, IPoint(5, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // A fresh panel per case, so no earlier drag carries over.
        auto panel = Make<GUI::Panel>(std::string("<Panel ") + c.attributes +
                                      "><position x='5' y='5'/><texture name='tile'/></Panel>");
        EXPECT_EQ(panel->MouseDown(IPoint(10, 10)), c.taken);
        panel->MouseMove(IPoint(40, 20));
        EXPECT_EQ(panel->position, c.positionAfterMove);
        // The client rect follows the position and keeps the texture's 20 x 10 size.
        EXPECT_EQ(panel->clientRect, IRect(c.positionAfterMove, 20, 10));
        panel->MouseUp(IPoint(40, 20));
        // After the release no case is left pressed, including those whose press was refused.
        EXPECT_FALSE(panel->IsPressed());
    }
}

TEST_F(PanelTest, SetTextureResizesInPlaceAndMirrorsWithTheNewWidth) {
    AddTexture("small", 8, 8, kRed);
    AddTexture("big", Picture(24, 16, kBlue).Fill(IRect(0, 0, 4, 16), kGreen));
    auto panel = Make<GUI::Panel>(
        "<Panel><position x='30' y='40'/><texture name='small' mirror='true'/></Panel>");
    // The mirror flag set on the first texture element carries over to the replacement.
    panel->AcceptMessage(Message("SetTexture", "big"));
    EXPECT_EQ(panel->GetTexture()->GetName(), "big");
    EXPECT_EQ(panel->position, IPoint(30, 40));
    EXPECT_EQ(panel->clientRect, IRect(30, 40, 24, 16));
    // (53, 55) is the new last column and row: 30 + 24 - 1 and 40 + 16 - 1.
    EXPECT_TRUE(panel->MouseDown(IPoint(53, 55)));

    DrawWidgets({panel.get()});
    // Mirrored: the green stripe of the image's left edge shows at the right.
    EXPECT_TRUE(HasColor(50, 45, kGreen));
    // The four stripe columns land at x = 30 + 24 - 4 = 50 through 53.
    EXPECT_TRUE(HasColor(53, 45, kGreen));
    EXPECT_TRUE(HasColor(49, 45, kBlue));
    EXPECT_TRUE(HasColor(30, 45, kBlue));
    // Columns 29 and 54 lie just outside the 24-wide panel and keep the black background.
    EXPECT_TRUE(HasColor(29, 45, kBlack));
    EXPECT_TRUE(HasColor(54, 45, kBlack));
}

// A texture whose left 4 columns are green and the rest red, drawn at (10, 10).
TEST_F(PanelTest, DrawingFormsFlipOnce) {
    // Green is columns 0 to 3 and red 4 to 15; either flag alone flips the image, and both
    // together still flip it only once rather than cancelling.
    AddTexture("two", Picture(16, 8, kRed).Fill(IRect(0, 0, 4, 8), kGreen));
    struct Case {
        const char* flags;
        bool greenAtLeft;
    } cases[] = {
        {"", true},
        {"flippedHor='true'", false},
        {"mirror='true'", false},
        {"flippedHor='true' mirror='true'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto panel = Make<GUI::Panel>(std::string("<Panel><position x='10' y='10'/><texture "
                                                  "name='two' ") +
                                      c.flags + "/></Panel>");
        DrawWidgets({panel.get()});
        const Color left = c.greenAtLeft ? kGreen : kRed;
        const Color right = c.greenAtLeft ? kRed : kGreen;
        EXPECT_TRUE(HasColor(10, 12, left));
        EXPECT_TRUE(HasColor(13, 17, left));
        // When flipped, green covers screen x = 10 + 16 - 4 = 22 through 25, and red covers 10
        // through 21.
        EXPECT_TRUE(HasColor(22, 12, right));
        EXPECT_TRUE(HasColor(25, 17, right));
        // x = 9 and 26 lie beside the 16-wide image and row 18 lies below its 8 rows, so all three
        // stay black.
        EXPECT_TRUE(HasColor(9, 12, kBlack));
        EXPECT_TRUE(HasColor(26, 12, kBlack));
        EXPECT_TRUE(HasColor(12, 18, kBlack));
    }
}

TEST_F(PanelTest, LaterTextureReplacesFlagsAndMessageSwitchesTheFlip) {
    AddTexture("a", 4, 4, kRed);
    AddTexture("b", 6, 2, kBlue);
    auto panel = Make<GUI::Panel>(
        "<Panel><texture name='a' flippedHor='true' mirror='true'/><texture name='b'/></Panel>");
    // The later texture element wins, and because it carries no flags the earlier flags are
    // cleared as well.
    EXPECT_EQ(panel->GetTexture()->GetName(), "b");
    EXPECT_FALSE(panel->IsFlippedHor());
    EXPECT_FALSE(panel->IsMirrored());
    EXPECT_EQ(panel->clientRect, IRect(0, 0, 6, 2));
    // Any non-zero integer parameter turns the flip on; 0 turns it off.
    panel->AcceptMessage(Message("SetTextureFlippedHor", 3));
    EXPECT_TRUE(panel->IsFlippedHor());
    panel->AcceptMessage(Message("SetTextureFlippedHor", 0));
    EXPECT_FALSE(panel->IsFlippedHor());
    // A message with another name leaves the texture alone.
    panel->AcceptMessage(Message("Other", "a"));
    EXPECT_EQ(panel->GetTexture()->GetName(), "b");
}

TEST_F(PanelTest, WithoutTextureNothingIsDrawnOrTaken) {
    // A size given on the position element does not by itself make the panel hittable or drawable.
    auto panel = Make<GUI::Panel>("<Panel><position x='5' y='5' width='20' height='20'/></Panel>");
    EXPECT_EQ(panel->GetTexture(), nullptr);
    EXPECT_FALSE(panel->MouseDown(IPoint(10, 10)));
    DrawWidgets({panel.get()});
    EXPECT_EQ(CountColor(IRect(0, 0, 40, 40), kBlack), 40 * 40);
}

// An unknown texture halts in the registry and counts as absent: no texture, no
// mask, size and place kept, nothing drawn, no press taken.
TEST_F(PanelTest, UnknownTextureIsAbsent) {
    AddTexture("known", 10, 10, kRed);
    testsupport::ReportRecorder reports;
    auto panel = Make<GUI::Panel>(
        "<Panel><position x='5' y='5'/><texture name='known'/><texture name='missing'/></Panel>");
    // Only the missing name is reported, once, while the element is read.
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Last().message,
              "resource 'missing' of type 'class Render::Texture' not found");
    EXPECT_EQ(panel->GetTexture(), nullptr);
    EXPECT_EQ(panel->GetInputMask(), nullptr);
    // The size from the earlier known texture stays, 10 x 10 at (5, 5).
    EXPECT_EQ(panel->clientRect, IRect(5, 5, 10, 10));
    EXPECT_FALSE(panel->MouseDown(IPoint(8, 8)));

    reports.Clear();
    panel->AcceptMessage(Message("SetTexture", "known"));
    EXPECT_EQ(reports.Count(), 0u);
    // "SetTexture" with a known name restores the texture and the mask, so (8, 8) hits again.
    EXPECT_TRUE(panel->MouseDown(IPoint(8, 8)));
    panel->MouseUp(IPoint(8, 8));

    panel->AcceptMessage(Message("SetTexture", "gone"));
    // An unknown name in "SetTexture" gives two reports: the registry's own, then a second one
    // raised in Panel.cpp with the message "_texture".
    ASSERT_EQ(reports.Count(), 2u);
    EXPECT_EQ(reports.Reports()[0].message,
              "resource 'gone' of type 'class Render::Texture' not found");
    EXPECT_EQ(reports.Reports()[1].message, "_texture");
    EXPECT_THAT(reports.Reports()[1].file, testing::EndsWith("src/GUI/Panel.cpp"));
    EXPECT_EQ(panel->GetTexture(), nullptr);
    EXPECT_EQ(panel->GetInputMask(), nullptr);
    EXPECT_EQ(panel->clientRect, IRect(5, 5, 10, 10));
    EXPECT_FALSE(panel->MouseDown(IPoint(8, 8)));
    panel->MouseMove(IPoint(8, 8));
    DrawWidgets({panel.get()});
    // With no texture, neither moving the pointer nor drawing changes the black background.
    EXPECT_TRUE(HasColor(8, 8, kBlack));
}

}  // namespace

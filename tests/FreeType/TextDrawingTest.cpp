// Text resources, the layout cache, immediate printing and the text renderer on the
// headless GL device with a real font (DejaVu Sans registered as style "Body"):
// ink compared with FreeType's own rendering, glyph positions per alignment, raw
// mode, clones, the bounded cache, and text tables turned into text resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Core/ResourceManager.h"
#include "Core/TextFunctions.h"
#include "FontFolder.h"
#include "FreeType/FontFactory.h"
#include "FreeType/FontGlyphAtlasTexture.h"
#include "FreeType/FreeTypeTexts.h"
#include "FreeType/TextRenderCache.h"
#include "FreeType/TextRenderer.h"
#include "Render/FontElementText.h"
#include "Render/FreeTypeText.h"
#include "Render/RenderFunc.h"
#include "SmoothTextureChanger.h"
#include "Render/SpriteBatch.h"
#include "Render/Target.h"
#include "Support/DrawFixture.h"
#include "Support/ReportRecorder.h"
#include "Utils/Xml.h"

namespace {

constexpr float kFontSize = 32.0f;

class TextDrawingTest : public testsupport::DrawFixture {
protected:
    void SetUp() override {
        fonts_.Add("Arial.ttf");
        ASSERT_NO_FATAL_FAILURE(DrawFixture::SetUp());
        Device().SetBlendMode(BlendMode::Normal);
        Device().Clear(Color(0, 0, 0, 255));
        if (!Render::FreeTypeTexts::IsFontLoaded("Body")) {
            FontDescription body;
            body.style.face = "Arial";
            body.style.size = kFontSize;
            Render::FreeTypeTexts::AddFont("Body", body);
        }
        freetype::ClearTextCache();
        freetype::SetGlyphAtlas(freetype::CreateGlyphAtlas(256, 256));
    }
    void TearDown() override {
        freetype::SetGlyphAtlas(nullptr);
        freetype::ClearTextCache();
        freetype::SetTextCacheCapacity(2048);
        // The shared batch buffers belong to this test's GL context.
        Render::SpriteBatch::ReleaseSharedResources();
        DrawFixture::TearDown();
    }

    // The red channel of the window, row 0 at the top.
    static std::vector<int> Ink() {
        const std::vector<uint8_t> raw = testsupport::ReadPixels(0, 0, kSize, kSize);
        std::vector<int> ink(kSize * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                ink[y * kSize + x] = raw[((kSize - 1 - y) * kSize + x) * 4];
        return ink;
    }

    fonttest::FontFolder fonts_;
};

TEST_F(TextDrawingTest, PrintedGlyphMatchesFreeTypeRendering) {
    Render::BindFont("Body");
    // Top alignment: the line's top at y = 60 (4 pixels below the window's top).
    Render::PrintString(8, 60, "H", 1.0f, Render::TextAlign::Left, Render::TextAlign::Top);
    const std::vector<int> ink = Ink();

    // FreeType's own rendering of the same glyph at the same size.
    std::unique_ptr<freetype::InMemFontReference> ref =
        freetype::InMemFontReference::Open(fonttest::ReadFontBytes("DejaVuSans.ttf"));
    ASSERT_NE(ref, nullptr);
    FT_Face face = ref->GetFace();
    // The font instance's grid: a hundredfold horizontal resolution scaled back by
    // the transform, so that glyphs are not hinted horizontally.
    ASSERT_EQ(FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(kFontSize) * 64, 0, 7200, 72), 0);
    FT_Matrix matrix = {static_cast<FT_Fixed>(0.01 * 65536.0), 0, 0, 65536};
    FT_Set_Transform(face, &matrix, nullptr);
    ASSERT_EQ(FT_Load_Char(face, 'H', FT_LOAD_RENDER), 0);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    ASSERT_GT(bitmap.width, 0u);

    const float ascent =
        freetype::GetFontInstance(fonttest::RegisteredFont("Body").style)->GetBoundingTop();
    const int left = 8 + face->glyph->bitmap_left;
    const int top = 4 + static_cast<int>(std::floor(ascent + 0.5f)) - face->glyph->bitmap_top;

    // Every pixel agrees with FreeType's coverage, allowing one pixel of offset.
    int mismatched = 0, inkInside = 0, inkOutside = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const int bx = x - left, by = y - top;
            const bool inside = bx >= -1 && by >= -1 && bx <= static_cast<int>(bitmap.width) &&
                                by <= static_cast<int>(bitmap.rows);
            const int v = ink[y * kSize + x];
            if (!inside) {
                inkOutside += v > 8 ? 1 : 0;
                continue;
            }
            inkInside += v > 128 ? 1 : 0;
            int best = 255;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = bx + dx, sy = by + dy;
                    int expected = 0;
                    if (sx >= 0 && sy >= 0 && sx < static_cast<int>(bitmap.width) &&
                        sy < static_cast<int>(bitmap.rows))
                        expected = bitmap.buffer[sy * bitmap.pitch + sx];
                    best = std::min(best, std::abs(expected - v));
                }
            }
            mismatched += best > 48 ? 1 : 0;
        }
    }
    EXPECT_EQ(inkOutside, 0);
    EXPECT_GT(inkInside, 40);
    EXPECT_LE(mismatched, 2);
}

TEST_F(TextDrawingTest, PrintIntAndPrintFloatDrawTheSame) {
    Render::BindFont("Body");
    Render::PrintString(10, 20, "Ab", 1.0f, 0, 4);
    const std::vector<int> a = Ink();
    Device().Clear(Color(0, 0, 0, 255));
    Render::PrintStringF(10.0f, 20.0f, "Ab", 1.0f, 0, 4);
    EXPECT_EQ(Ink(), a);
    EXPECT_GT(std::count_if(a.begin(), a.end(), [](int v) { return v > 128; }), 20);
}

TEST_F(TextDrawingTest, TextDrawsThroughTheAtlasSetLastAndNothingWithoutOne) {
    Render::BindFont("Body");
    freetype::SetGlyphAtlas(nullptr);
    EXPECT_EQ(freetype::GetGlyphAtlas(), nullptr);
    Render::PrintString(10, 20, "Ab", 1.0f, 0, 4);
    std::vector<int> ink = Ink();
    EXPECT_EQ(std::count_if(ink.begin(), ink.end(), [](int v) { return v > 8; }), 0);

    // The cache's reference is the only one that keeps the new atlas.
    freetype::SetGlyphAtlas(freetype::CreateGlyphAtlas(128, 128));
    ASSERT_NE(freetype::GetGlyphAtlas(), nullptr);
    EXPECT_EQ(freetype::GetGlyphAtlas()->GetWidth(), 128);
    Render::PrintString(10, 20, "Ab", 1.0f, 0, 4);
    ink = Ink();
    EXPECT_GT(std::count_if(ink.begin(), ink.end(), [](int v) { return v > 128; }), 20);
}

TEST_F(TextDrawingTest, GlyphPositionsFollowAlignment) {
    boost::intrusive_ptr<Render::FreeType::Text> text(
        new Render::FreeType::Text("t", "HH", "font=Body align=left valign=top"));
    std::vector<IPoint> leftTop;
    text->GetGlyphPositions(leftTop);
    ASSERT_EQ(leftTop.size(), 2u);
    const int w = static_cast<int>(text->GetWidth());
    const int h = static_cast<int>(text->GetHeight());
    EXPECT_GE(leftTop[0].x, 0);
    EXPECT_LT(leftTop[0].x, 5);
    EXPECT_GT(leftTop[1].x, leftTop[0].x + 10);

    struct Case {
        int hAlign, vAlign, dx, dy;
    };
    const Case cases[] = {
        {Render::TextAlign::Right, Render::TextAlign::Top, -w, 0},
        {Render::TextAlign::Center, Render::TextAlign::Top, -w / 2, 0},
        {Render::TextAlign::Left, Render::TextAlign::Bottom, 0, -h},
        {Render::TextAlign::Left, Render::TextAlign::Baseline, 0, -h},
        {Render::TextAlign::Left, Render::TextAlign::Center, 0, -h / 2},
    };
    for (const Case& c : cases) {
        text->SetHAlign(c.hAlign);
        text->SetVAlign(c.vAlign);
        std::vector<IPoint> positions;
        text->GetGlyphPositions(positions);
        ASSERT_EQ(positions.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(positions[i].x, leftTop[i].x + c.dx, 1) << c.hAlign << "/" << c.vAlign;
            EXPECT_NEAR(positions[i].y, leftTop[i].y + c.dy, 1) << c.hAlign << "/" << c.vAlign;
        }
    }

    // An unknown code is reported and its edges are 0.
    testsupport::ReportRecorder rec;
    text->SetHAlign(7);
    std::vector<IPoint> positions;
    text->GetGlyphPositions(positions);
    EXPECT_TRUE(rec.HasMessage("Unsupported text alignment type"));
}

TEST_F(TextDrawingTest, TabsAndSpacesAdvanceAlike) {
    boost::intrusive_ptr<Render::FreeType::Text> spaced(
        new Render::FreeType::Text("s", "a b", "font=Body align=left"));
    boost::intrusive_ptr<Render::FreeType::Text> tabbed(
        new Render::FreeType::Text("t", "a\tb", "font=Body align=left"));
    std::vector<IPoint> a, b;
    spaced->GetGlyphPositions(a);
    tabbed->GetGlyphPositions(b);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a, b);
}

TEST_F(TextDrawingTest, RawModeShowsMarkupLiterally) {
    const std::string source = "a{font color=#ff0000}b{}";
    boost::intrusive_ptr<Render::FreeType::Text> text(
        new Render::FreeType::Text("r", source, "font=Body align=left"));
    std::vector<IPoint> marked;
    text->GetGlyphPositions(marked);
    EXPECT_EQ(marked.size(), 2u);
    EXPECT_EQ(text->GetPlainText("\n"), "ab");

    text->SetRawMode(true);
    std::vector<IPoint> raw;
    text->GetGlyphPositions(raw);
    EXPECT_EQ(raw.size(), source.size() - 1);  // the blank draws no glyph
    EXPECT_EQ(text->GetPlainText("\n"), source);

    // A later text change shows without another cache entry.
    const size_t entries = freetype::GetTextCacheSize();
    text->SetText("xy");
    std::vector<IPoint> changed;
    text->GetGlyphPositions(changed);
    EXPECT_EQ(changed.size(), 2u);
    EXPECT_EQ(freetype::GetTextCacheSize(), entries);
}

TEST_F(TextDrawingTest, CloneIsWhiteWithTheSameSettings) {
    boost::intrusive_ptr<Render::FreeType::Text> text(new Render::FreeType::Text(
        "c", "Hi", "font=Body  scale=0.5 width=100 align=right valign=bottom color=#ff0000"));
    EXPECT_EQ(text->GetColor(), Color(255, 0, 0, 255));
    EXPECT_FLOAT_EQ(text->GetScale(), 0.5f);  // two blanks still read both keys
    Render::Text::HardPtr copy = text->Clone();
    auto* clone = dynamic_cast<Render::FreeType::Text*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetColor(), Color());
    EXPECT_FLOAT_EQ(clone->GetScale(), 0.5f);
    EXPECT_EQ(clone->GetHAlign(), Render::TextAlign::Right);
    EXPECT_EQ(clone->GetVAlign(), Render::TextAlign::Bottom);
    EXPECT_EQ(clone->GetStyleName(), "Body");
    EXPECT_EQ(clone->GetText(), "Hi");
}

TEST_F(TextDrawingTest, UnknownFontKeyIsReportedAndRegistersNothing) {
    testsupport::ReportRecorder rec;
    boost::intrusive_ptr<Render::FreeType::Text> text(
        new Render::FreeType::Text("u", "Hi", "wordBreak=breakAll font=NoSuchFont"));
    EXPECT_TRUE(rec.HasMessage("isFontLoaded(val[1])"));
    EXPECT_FALSE(Render::FreeTypeTexts::IsFontLoaded("NoSuchFont"));
    EXPECT_EQ(text->GetWidth(), 0.0f);
    text->Draw(FPoint(10, 10));  // draws nothing, does not fail
}

TEST_F(TextDrawingTest, CacheComparesWholeStylesAndDropsOldestEntries) {
    TextStyle style = fonttest::RegisteredFont("Body").style;
    freetype::Text* a = freetype::GetCachedText("same", style);
    EXPECT_EQ(freetype::GetCachedText("same", style), a);
    TextStyle breakAll = style;
    breakAll.wordBreak = 1 - style.wordBreak;
    EXPECT_NE(freetype::GetCachedText("same", breakAll), a);
    EXPECT_EQ(freetype::GetTextCacheSize(), 2u);

    freetype::SetTextCacheCapacity(3);
    freetype::ClearTextCache();
    freetype::Text* first = freetype::GetCachedText("one", style);
    freetype::GetCachedText("two", style);
    freetype::GetCachedText("three", style);
    EXPECT_EQ(freetype::GetCachedText("one", style), first);  // now the newest
    freetype::GetCachedText("four", style);                   // "two" goes
    EXPECT_EQ(freetype::GetTextCacheSize(), 3u);
    EXPECT_EQ(freetype::GetCachedText("one", style), first);

    freetype::SetGlobalVariable("score", "10");
    EXPECT_EQ(freetype::GetTextCacheSize(), 0u);
}

const char* const kTable = R"(<?xml version="1.0"?>
<Workbook xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">
<ss:Worksheet><Table>
<Row><Cell><Data>id</Data></Cell><Cell><Data>style</Data></Cell><Cell><Data>en</Data></Cell></Row>
<Row><Cell><Data>greeting</Data></Cell><Cell><Data>font=Body</Data></Cell><Cell><Data>%s</Data></Cell></Row>
</Table></ss:Worksheet></Workbook>
)";

std::string Table(const std::string& text) {
    std::string t = kTable;
    t.replace(t.find("%s"), 2, text);
    return t;
}

TEST_F(TextDrawingTest, TextTableCreatesTextsAndReloadReplacesThemInPlace) {
    ResourceManager& manager = ResourceManager::Instance();
    LuaC::ClearTexts();
    fonts_.dir.Write("texts/menu.xml", Table("Hello"));
    LuaC::LoadFreeTypeTextJob("texts/menu.xml", false).Run();
    Render::Text* text = manager.Find<Render::Text>("greeting");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(LuaC::GetLocalText("greeting"), "Hello");
    EXPECT_EQ(LuaC::GetLocalText("missing"), "missing");
    EXPECT_EQ(text->GetStyleName(), "Body");

    fonts_.dir.Write("texts/menu.xml", Table("Welcome"));
    LuaC::LoadFreeTypeTextJob("texts/menu.xml", false).Run();  // kept, with a warning
    EXPECT_EQ(LuaC::GetLocalText("greeting"), "Hello");
    LuaC::LoadFreeTypeTextJob("texts/menu.xml", true).Run();
    EXPECT_EQ(manager.Find<Render::Text>("greeting"), text);
    EXPECT_EQ(text->GetText(), "Welcome");

    LuaC::ClearTexts();
    EXPECT_EQ(manager.Find<Render::Text>("greeting"), nullptr);
}

TEST_F(TextDrawingTest, FontElementRegistersItsStyleAndItsText) {
    std::string xml = "<font name='Caption' family='Arial' size='20' color='#FFFFFFFF'/>";
    std::vector<char> buffer(xml.begin(), xml.end());
    buffer.push_back('\0');
    rapidxml::xml_document<> doc;
    doc.parse<0>(buffer.data());
    Render::Text* text = Render::LoadFontElement(doc.first_node());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(Render::FreeTypeTexts::IsFontLoaded("Caption"));
    EXPECT_EQ(ResourceManager::Instance().Find<Render::Text>("Caption"), text);
    EXPECT_EQ(text->GetStyleName(), "Caption");
    EXPECT_GT(text->GetWidth(), 0.0f);
}

// The first glyph position of each text in a style.
std::vector<IPoint> Positions(const std::string& text, const std::string& style) {
    boost::intrusive_ptr<Render::FreeType::Text> t(new Render::FreeType::Text("p", text, style));
    std::vector<IPoint> positions;
    t->GetGlyphPositions(positions);
    return positions;
}

TEST_F(TextDrawingTest, LetterSpacingSkipsSpacesAndKerningPullsPairsTogether) {
    if (!Render::FreeTypeTexts::IsFontLoaded("Spaced")) {
        FontDescription spaced = fonttest::RegisteredFont("Body");
        spaced.style.letterSpacing = 5.0f;
        Render::FreeTypeTexts::AddFont("Spaced", spaced);
    }
    // One letter spacing after "a"; none for the space.
    const std::vector<IPoint> plain = Positions("a b", "font=Body align=left");
    const std::vector<IPoint> spaced = Positions("a b", "font=Spaced align=left");
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(spaced.size(), 2u);
    EXPECT_NEAR((spaced[1].x - spaced[0].x) - (plain[1].x - plain[0].x), 5, 1);

    // "AV" kerns: the second glyph starts left of where the advance alone puts it.
    freetype::FontInstance* font =
        freetype::GetFontInstance(fonttest::RegisteredFont("Body").style);
    const std::vector<IPoint> av = Positions("AV", "font=Body align=left");
    const std::vector<IPoint> ax = Positions("AX", "font=Body align=left");
    ASSERT_EQ(av.size(), 2u);
    ASSERT_LT(font->GetCharKerning('A', 'V'), -0.5f);
    EXPECT_LT(av[1].x - av[0].x, ax[1].x - ax[0].x);
}

TEST_F(TextDrawingTest, QuadsSnapToWholePixels) {
    Render::BindFont("Body");
    Render::PrintStringF(10.0f, 40.0f, "Ab", 1.0f, 0, 4);
    const std::vector<int> whole = Ink();
    Device().Clear(Color(0, 0, 0, 255));
    Render::PrintStringF(10.3f, 40.2f, "Ab", 1.0f, 0, 4);
    EXPECT_EQ(Ink(), whole);
}

TEST_F(TextDrawingTest, SoftHyphenShowsOnlyAtALineEnd) {
    Render::BindFont("Body");
    // Inside a line it draws nothing and takes no room.
    Render::PrintString(2, 60, "ab&shy;cd", 0.5f, 0, 3);
    const std::vector<int> joined = Ink();
    Device().Clear(Color(0, 0, 0, 255));
    Render::PrintString(2, 60, "abcd", 0.5f, 0, 3);
    EXPECT_EQ(Ink(), joined);

    // Where the line breaks at it, a hyphen is drawn.
    Device().Clear(Color(0, 0, 0, 255));
    const float abWidth =
        Render::FreeTypeTexts::MeasureString("ab-", &fonttest::RegisteredFont("Body").style);
    // Laid out in a box that fits "ab-" but not "abcd", drawn by the renderer with
    // y pointing down as text resources draw.
    freetype::Text* broken =
        freetype::GetCachedText("ab&shy;cd", fonttest::RegisteredFont("Body").style);
    broken->SetLeft(2.0f);
    broken->SetRight(2.0f + abWidth + 2.0f);
    broken->SetTop(-62.0f);
    broken->SetBottom(0.0f);
    {
        Render::MatrixScope scope(MatrixMode::ModelView);
        Device().Scale(1.0f, -1.0f, 1.0f);
        freetype::DrawText(broken, Color());
    }
    const std::vector<int> withBreak = Ink();
    Device().Clear(Color(0, 0, 0, 255));
    boost::intrusive_ptr<Render::FreeType::Text> hyphen(
        new Render::FreeType::Text("h", "ab-", "font=Body align=left valign=top"));
    hyphen->Draw(FPoint(2, 62));
    const std::vector<int> expected = Ink();
    // The first line's rows match "ab-".
    // Two lines, the first of them ending in the hyphen.
    int lineEnds = 0;
    for (const freetype::LayoutItem& item : broken->GetLayout())
        lineEnds += item.kind == freetype::LayoutItem::LineEnd ? 1 : 0;
    ASSERT_EQ(lineEnds, 2);
    const int lineRows = std::min(kSize, 2 + static_cast<int>(hyphen->GetHeight()) - 1);
    // Right of "ab" on the first line: the hyphen's ink, as much as "ab-" shows there.
    const int hyphenStart = 2 +
                            static_cast<int>(Render::FreeTypeTexts::MeasureString(
                                "ab", &fonttest::RegisteredFont("Body").style)) +
                            1;
    int brokenInk = 0, expectedInk = 0;
    for (int y = 0; y < lineRows; ++y) {
        for (int x = hyphenStart; x < kSize; ++x) {
            brokenInk += withBreak[y * kSize + x] > 128 ? 1 : 0;
            expectedInk += expected[y * kSize + x] > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(expectedInk, 10);
    EXPECT_NEAR(brokenInk, expectedInk, expectedInk / 4);
}

TEST_F(TextDrawingTest, TextResourceDrawnWithinItsMeasuredWidthKeepsASoftHyphenBreak) {
    const TextStyle& body = fonttest::RegisteredFont("Body").style;
    // A wrap width that fits "ab-" but not "abcd"; the resource draws within the
    // width it measures, which must still hold the hyphen.
    const float wrap = Render::FreeTypeTexts::MeasureString("ab-", &body) + 1.0f;
    boost::intrusive_ptr<Render::FreeType::Text> soft(new Render::FreeType::Text(
        "soft", "ab&shy;cd",
        "font=Body align=left valign=top width=" + std::to_string(static_cast<int>(wrap))));
    EXPECT_LE(soft->GetWidth(), wrap);
    soft->Draw(FPoint(2, 62));
    const std::vector<int> drawn = Ink();
    int lineEnds = 0;
    for (const freetype::LayoutItem& item : freetype::GetCachedText("ab&shy;cd", body)->GetLayout())
        lineEnds += item.kind == freetype::LayoutItem::LineEnd ? 1 : 0;
    EXPECT_EQ(lineEnds, 2);

    // The same ink as "ab-" over "cd".
    Device().Clear(Color(0, 0, 0, 255));
    boost::intrusive_ptr<Render::FreeType::Text> typed(
        new Render::FreeType::Text("typed", "ab-\ncd", "font=Body align=left valign=top"));
    typed->Draw(FPoint(2, 62));
    EXPECT_EQ(drawn, Ink());
}

TEST_F(TextDrawingTest, RenderCacheDrawsThroughATargetMadeForALaidOutText) {
    std::shared_ptr<freetype::Text> text =
        freetype::BuildText("Hi", fonttest::RegisteredFont("Body").style);
    text->SetLeft(4.0f);
    text->SetRight(60.0f);
    text->SetTop(0.0f);
    text->SetBottom(40.0f);
    text->GetLayout();  // laid out before the cache is attached
    boost::intrusive_ptr<freetype::CTextRenderCache> cache(new freetype::CTextRenderCache);
    text->SetRenderCache(cache.get());

    freetype::DrawText(text.get(), Color());
    ASSERT_NE(cache->target, nullptr);
    const Render::Target* first = cache->target;
    const std::vector<int> ink = Ink();
    EXPECT_GT(std::count_if(ink.begin(), ink.end(), [](int v) { return v > 128; }), 40);

    // An unchanged layout is shown from the target: the same pixels, no glyph
    // queued again.
    Device().Clear(Color(0, 0, 0, 255));
    const uint64_t quadsBefore = Render::SpriteBatch::GetStats().quads;
    freetype::DrawText(text.get(), Color());
    EXPECT_EQ(Render::SpriteBatch::GetStats().quads, quadsBefore);
    EXPECT_EQ(Ink(), ink);

    // A new layout is drawn into the target again; a shorter text keeps the
    // target, a longer one gets a larger one.
    text->SetRight(61.0f);
    freetype::DrawText(text.get(), Color());
    EXPECT_GE(Render::SpriteBatch::GetStats().quads, quadsBefore + 2);
    EXPECT_EQ(cache->target, first);
    const int width = cache->width;
    std::shared_ptr<freetype::Text> wide =
        freetype::BuildText("Hi there", fonttest::RegisteredFont("Body").style);
    wide->SetLeft(4.0f);
    wide->SetRight(400.0f);
    wide->SetRenderCache(cache.get());
    freetype::DrawText(wide.get(), Color());
    EXPECT_GT(cache->width, width);
}

}  // namespace

TEST_F(TextDrawingTest, SmoothTextureChangerPrintsItsPlainCaption) {
    // A face without a texture whose caption is plain text in a named font: the
    // changer prints it centred on the draw position plus the caption's offset.
    SmoothTextureChanger changer(nullptr);
    changer.CurrentItem().hasCaption = true;
    changer.CurrentItem().text = "Ab";
    changer.CurrentItem().font = "Body";
    changer.CurrentItem().offset = IPoint(2, 0);
    changer.Draw(IPoint(30, 32));
    const std::vector<int> drawn = Ink();
    Device().Clear(Color(0, 0, 0, 255));
    Render::BindFont("Body");
    Render::PrintStringAt(IPoint(32, 32), "Ab", 1.0f, 2, 2, 1);
    EXPECT_EQ(drawn, Ink());
    EXPECT_GT(std::count_if(drawn.begin(), drawn.end(), [](int v) { return v > 128; }), 20);
}

// A text drawn again unchanged comes from its kept glyph quads; a new colour, a new
// place or an atlas reset makes them again, and every draw shows what a first draw
// would.
TEST_F(TextDrawingTest, RepeatedDrawsReuseGlyphQuadsUntilSomethingChanges) {
    boost::intrusive_ptr<Render::FreeType::Text> text(
        new Render::FreeType::Text("t", "Ab", "font=Body align=left valign=bottom"));
    auto draw = [&](float x) {
        Device().Clear(Color(0, 0, 0, 255));
        text->Draw(FPoint(x, 20));
        return Ink();
    };
    auto kept = [] {
        return freetype::GetCachedText("Ab", fonttest::RegisteredFont("Body").style)
            ->GetGlyphQuadCache()
            .valid;
    };
    const std::vector<int> first = draw(10);
    EXPECT_GT(std::count_if(first.begin(), first.end(), [](int v) { return v > 128; }), 20);
    EXPECT_TRUE(kept());
    EXPECT_EQ(draw(10), first);

    text->SetColor(Color(0, 255, 0, 255));  // no red: no ink in the red channel
    const std::vector<int> green = draw(10);
    EXPECT_EQ(*std::max_element(green.begin(), green.end()), 0);
    text->SetColor(Color(255, 255, 255, 255));
    EXPECT_EQ(draw(10), first);

    const std::vector<int> moved = draw(14);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x + 4 < kSize; ++x) {
            ASSERT_EQ(moved[y * kSize + x + 4], first[y * kSize + x]) << x << "," << y;
        }
    }

    freetype::GetGlyphAtlas()->Reset();
    EXPECT_EQ(draw(10), first);
    EXPECT_TRUE(kept());
}

// Text styles read from SWL movie clips through LoadFontsSwl, from a script thread:
// fonts and text resources for the clip's text fields with their markup, warnings
// for other children and for paths that name no clip.
#include <gtest/gtest.h>

#include "Core/ResourceFactory.h"
#include "Core/LuaThread.h"
#include "Core/ResourceManager.h"
#include "Core/Script.h"
#include "Flash/ClipData.h"
#include "Flash/SwlWriter.h"
#include "Flash/bindings/FlashResourceManager.h"
#include "Flash/bindings/SwlFonts.h"
#include "FreeType/FreeTypeTexts.h"
#include "Render/FreeTypeText.h"
#include "Support/LogRecorder.h"
#include "Support/LuaGlobals.h"
#include "Support/WidgetKit.h"

namespace {

using namespace swltest;
using testsupport::LogRecorder;

// Builds one symbol entry for the SWL writer; the record bytes are moved in, so callers pass
// temporaries.
SwlSymbolSpec Symbol(const std::string& name, const std::string& tag, std::vector<uint8_t> record) {
    SwlSymbolSpec symbol;
    symbol.name = name;
    symbol.tag = tag;
    symbol.record = std::move(record);
    return symbol;
}

// "fonts.styles": a clip of two text fields and a raster sprite; "fonts.title": a
// text field alone.
void WriteFontLibrary(const testsupport::TempDir& dir) {
    TextRecordSpec title;
    title.font = "KitSans";
    title.size = 24.0f;
    title.colour = 0x80ff0000;  // red 255, alpha 128
    // The single effect is a JSON string; the first test expects its quotes and braces to be
    // backslash-escaped inside the markup's effects attribute.
    title.effects = {"{\"type\":\"shadow\",\"color\":0,\"x\":1}"};
    TextRecordSpec body;
    body.kind = 2;
    body.font = "KitSans";
    body.size = 12.5f;
    body.letterSpacing = 0.5f;
    body.colour = 0xff00ff00;
    // Three key entries, one for each of the clip's three children, all in the single frame; the
    // decoder data pairs them with a stream end.
    cliptest::Bytes keys = cliptest::DensKeyList({{0, 255, 255, 255, 255, FlashMatrix()},
                                                  {1, 255, 255, 255, 255, FlashMatrix()},
                                                  {2, 255, 255, 255, 255, FlashMatrix()}});
    ClipRecordSpec clip;
    clip.frames = 1;
    // Each child pairs a symbol name with a second name. The fonts and texts are loaded under the
    // second name (FontTitle, FontBody). The raster child "picture" causes the one warning.
    clip.children = {{"title", "FontTitle"}, {"picture", "Picture"}, {"body", "FontBody"}};
    clip.decoderData = cliptest::DensData({{0, keys}}, {{cliptest::StreamEnd(), {}}});
    SwlFileSpec spec;
    spec.version = 2;
    spec.symbols = {Symbol("styles", "MS  ", ClipSymbolRecord(clip)),
                    Symbol("title", "TEXT", TextSymbolRecord(title)),
                    Symbol("body", "TEXT", TextSymbolRecord(body)),
                    Symbol("picture", "RAST", RasterSymbolRecord(RasterRecordSpec(), 2))};
    WriteFileBytes(dir / "fonts.swl", WriteSwl(spec));
    WriteFileBytes(dir / "fonts.png", SmallPng(4, 4));
}

class SwlFontsTest : public testsupport::WidgetKit {
protected:
    void SetUp() override {
        WidgetKit::SetUp();
        UseKitFont();
        WriteFontLibrary(Dir());
        // Registers the "fonts" source, so paths such as "fonts.styles" resolve to the library
        // written just above.
        Flash::FlashResourceManager::Instance().addSource("fonts", "fonts");
        // Clearing the log here keeps setup messages out of the warning counts the tests assert.
        LogRecorder::Instance().Clear();
    }
    void TearDown() override {
        // Drops the Flash sources and every Render::Text resource, so no later test can find
        // FontTitle or FontBody from this one.
        Flash::FlashResourceManager::Instance().cleanup();
        ResourceManager::Instance().RemoveAllOfType(typeid(Render::Text));
        WidgetKit::TearDown();
    }

    // Each call returns only the warnings logged since the previous call; the second test relies
    // on this, expecting exactly one per loop pass.
    std::vector<std::string> Warnings() { return LogRecorder::Instance().Take(Log::WARN); }
};

TEST_F(SwlFontsTest, AClipsTextFieldsBecomeFontsAndTextsFromAScriptThread) {
    // LoadFontsSwl runs inside a spawned Lua thread, and fontsDone is set only once that thread
    // gets past the load.
    RunLua(
        "fontsDone = nil\n"
        "fontsWorker = SpawnLuaThread(function()\n"
        "  LoadFontsSwl('fonts.styles')\n"
        "  fontsDone = 'yes'\n"
        "end)");
    boost::shared_ptr<LuaThread> thread =
        testsupport::GlobalLuaThread(Script::GetMainState(), "fontsWorker");
    ASSERT_TRUE(thread);
    thread->Update(0.0f);  // suspends; the job reads the clip
    EXPECT_TRUE(Render::FreeTypeTexts::IsFontLoaded("FontTitle"));
    EXPECT_TRUE(Render::FreeTypeTexts::IsFontLoaded("FontBody"));
    Render::Text* title = ResourceManager::Instance().Find<Render::Text>("FontTitle");
    Render::Text* body = ResourceManager::Instance().Find<Render::Text>("FontBody");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(body, nullptr);
    // The colour is written as #RRGGBBAA, so 0x80ff0000 becomes #FF000080. The size prints with
    // one decimal, and the effects attribute appears only when there are effects, as the body's
    // markup shows.
    EXPECT_EQ(title->GetText(),
              "{font name=\"KitSans\" color=\"#FF000080\" size=\"24.0\" spaceWidth=\"1.0\" "
              "spacing=\"0.0\" effects=\"\\{\\\"type\\\":\\\"shadow\\\",\\\"color\\\":0,"
              "\\\"x\\\":1\\}\"}P{}");
    EXPECT_EQ(body->GetText(),
              "{font name=\"KitSans\" color=\"#00FF00FF\" size=\"12.5\" spaceWidth=\"1.0\" "
              "spacing=\"0.5\"}P{}");
    // The font description keeps the family, size and effect list as separate fields, apart from
    // the markup.
    const FontDescription* font = Render::FreeTypeTexts::FindFont("FontTitle");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->family, "KitSans");
    EXPECT_EQ(font->style.size, 24.0f);
    EXPECT_EQ(font->effects.size(), 1u);
    const std::vector<std::string> warnings = Warnings();
    // Only the raster child is reported; the two text fields load without a warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "ResourceFactory::LoadFontsSwl: not a FlashText object is detected in "
              "fonts.styles.");
    // The second update resumes the thread past LoadFontsSwl, so fontsDone is set only now.
    thread->Update(0.0f);
    EXPECT_EQ(LuaString("fontsDone"), "yes");
    // Clears the global so the script no longer refers to the thread.
    RunLua("fontsWorker = nil");
}

TEST_F(SwlFontsTest, APathThatNamesNoClipIsAWarning) {
    // A text symbol ("fonts.title") and a missing name ("fonts.absent") give the same warning,
    // because neither is a movie clip.
    for (const char* path : {"fonts.title", "fonts.absent"}) {
        SCOPED_TRACE(path);
        resourceFactory->LoadFontsSwl(path);
        const std::vector<std::string> warnings = Warnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0],
                  std::string("ResourceFactory::LoadFontsSwl: ") + path + " is not a MovieClip.");
    }
    // Nothing is registered under the symbol's own name either.
    EXPECT_FALSE(Render::FreeTypeTexts::IsFontLoaded("title"));
    LogRecorder::Instance().Clear();
}

}  // namespace

// Text fields: the "TEXT" records of both versions with the version-2 effect
// colour rewrite, drawing with pixel snapping and the separate-effects pass, hit
// tests and bounds, fit to box, and ink on the real device.
#include <gtest/gtest.h>

#include <cmath>
#include <list>

#include "Flash/QuadRecorder.h"
#include "Flash/SwlWriter.h"
#include "Flash/bindings/FlashEngineRender.h"
#include "Flash/bindings/FlashText.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/FlashSprite.h"
#include "Flash/swl/SwlLibrary.h"
#include "Flash/swl/SwlTextSymbol.h"
#include "Render/RenderDeviceInterface.h"
#include "Support/LogRecorder.h"
#include "Support/WidgetKit.h"

namespace {

using swltest::SwlFileSpec;
using swltest::SwlSymbolSpec;
using swltest::TextRecordSpec;

// Records the model-view matrix each text is drawn under.
class TextRecorder : public flashtest::QuadRecorder {
public:
    // Holds one model-view matrix per drawText call, in the same order as the base recorder's
    // texts, so index i in each list describes the same pass.
    std::vector<math::Matrix4> matrices;
    void drawText(FlashTextParams& params) override {
        // Read before forwarding, so it is the matrix the text was drawn under.
        matrices.push_back(Render::device->GetMatrix(MatrixMode::ModelView));
        QuadRecorder::drawText(params);
    }
};

class TextFieldTest : public testsupport::WidgetKit {
protected:
    void SetUp() override {
        WidgetKit::SetUp();
        // Sends all drawing to the recording device; TearDown detaches it before shutting down the
        // mark-sweep collector.
        _render.setDevice(&_recorder);
    }
    void TearDown() override {
        _render.setDevice(nullptr);
        FlashMarkSweep::shutdown();
        WidgetKit::TearDown();
    }

    // A library of the version holding one text symbol "t".
    boost::intrusive_ptr<ISwlLibrary> TextLibrary(uint32_t version, const TextRecordSpec& text) {
        SwlFileSpec spec;
        spec.version = version;
        SwlSymbolSpec symbol;
        symbol.name = "t";
        symbol.tag = "TEXT";
        symbol.record = swltest::TextSymbolRecord(text);
        spec.symbols = {symbol};
        // The file name carries the version, so each version writes its own file.
        const std::string path = "text" + std::to_string(version) + ".swl";
        swltest::WriteFileBytes(Dir() / path, swltest::WriteSwl(spec));
        return boost::intrusive_ptr<ISwlLibrary>(
            OpenSwlLibrary(path, [this](const std::string&) -> FlashTextureEntry& {
                _entries.emplace_back();
                return _entries.back();
            }));
    }

    std::list<FlashTextureEntry> _entries;
    TextRecorder _recorder;
    FlashRender _render;
};

FlashText* AsFlashText(IFlashDisplayObject* object) {
    // A null object gives null, and the dynamic_cast also gives null when asText returns something
    // that is not a FlashText.
    return object != nullptr ? dynamic_cast<FlashText*>(object->asText()) : nullptr;
}

TEST_F(TextFieldTest, RecordsOfBothVersionsFillTheStyleBoxTextAndEffects) {
    TextRecordSpec v2;
    v2.kind = 1;
    v2.align = 2;
    v2.size = 18.0f;
    v2.colour = 0x80ff0000;  // alpha 128, red 255
    v2.text = "Hello";
    v2.font = "Serif";
    // The first effect has spaces around its colour number, followed by a comma; the second has no
    // comma after its colour.
    v2.effects = {"{\"type\":\"shadow\",\"color\": 16711680 ,\"x\":1}", "{\"color\":5}"};
    TextRecordSpec v3 = v2;
    v3.kind = 3;
    v3.colour = 0x800000ff;  // the bytes 255, 0, 0, 128
    v3.letterSpacing = 1.5f;
    v3.lineInterval = -2.0f;
    for (uint32_t version : {2u, 3u}) {
        SCOPED_TRACE(version);
        boost::intrusive_ptr<ISwlLibrary> library = TextLibrary(version, version == 2 ? v2 : v3);
        ASSERT_NE(library, nullptr);
        // The hold keeps the created object alive for the rest of the loop body.
        boost::intrusive_ptr<IGCRef> hold(library->createObject("t"));
        FlashText* text = AsFlashText(static_cast<IFlashDisplayObject*>(hold.get()));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(library->getMemoryUsage(), 244);
        EXPECT_EQ(text->getText(), "Hello");
        EXPECT_EQ(text->getWidth(), 100.0f);
        EXPECT_EQ(text->getHeight(), 20.0f);
        const TextStyle& style = text->getStyle();
        // Version 2 packs alpha high and red next (0x80ff0000). Version 3's word has red in its
        // low byte (0x800000ff). Both must give Color(255, 0, 0, 128).
        EXPECT_TRUE(style.color == Color(255, 0, 0, 128));
        EXPECT_EQ(style.align, 2);
        EXPECT_EQ(style.size, 18.0f);
        EXPECT_EQ(style.face, "Serif");
        EXPECT_EQ(style.spaceWidth, 1.0f);
        EXPECT_EQ(style.letterSpacing, version == 2 ? 0.0f : 1.5f);
        EXPECT_EQ(style.lineInterval, version == 2 ? 0.0f : -2.0f);
        EXPECT_EQ(style.scale, 1.0f);
        // Version 2 turns the packed red into the text system's order; the second
        // effect has no ',' after its colour and stays.
        const std::vector<std::string> effects =
            version == 2 ? std::vector<std::string>{"{\"type\":\"shadow\",\"color\":255,\"x\":1}",
                                                    "{\"color\":5}"}
                         : v3.effects;
        EXPECT_EQ(style.effects, effects);
        // Separate effects start on, while snapping and fit-to-box start off.
        EXPECT_TRUE(text->getSeparateEffects());
        EXPECT_FALSE(text->getSnapToPixels());
        EXPECT_FALSE(text->getFitToBox());
    }
}

TEST_F(TextFieldTest, TheVersionTwoColourRewriteSwapsRedAndBlue) {
    // 16711680 (0xFF0000) becomes 255 (0x0000FF). 4278190335 (0xFF0000FF) becomes 4294901760
    // (0xFFFF0000), with its spaces dropped. -1 comes out as the unsigned 4294967295. A colour
    // closed by '}' instead of ',' is left alone, as is JSON with no colour key.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"{\"color\":16711680,\"a\":1}", "{\"color\":255,\"a\":1}"},
        {"{\"color\": 4278190335 ,", "{\"color\":4294901760,"},
        {"{\"color\":-1,", "{\"color\":4294967295,"},
        {"{\"color\":16711680}", "{\"color\":16711680}"},
        {"{\"size\":3,\"x\":1}", "{\"size\":3,\"x\":1}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(RewriteSwl2EffectColor(c.in), c.out);
    }
}

TEST_F(TextFieldTest, CorruptOrTruncatedTextRecordsGiveNoPrototype) {
    TextRecordSpec good;
    good.kind = 3;
    good.text = "abc";
    good.effects = {"{\"color\":1,}", "{}"};
    // Four copies of a valid record, each spoiled in one field: an oversized font length, a huge
    // effect count, an effect length near 2^32, and an effect count of 3 when only two effect
    // strings follow.
    std::vector<TextRecordSpec> corrupt(4, good);
    corrupt[0].fontLength = 60000;
    corrupt[1].effectCount = 0x40000000;
    corrupt[2].effectLength = 0xfffffff0u;
    corrupt[3].effectCount = 3;
    for (size_t i = 0; i < corrupt.size(); ++i) {
        SCOPED_TRACE(i);
        boost::intrusive_ptr<ISwlLibrary> library = TextLibrary(3, corrupt[i]);
        ASSERT_NE(library, nullptr);
        // The library still opens; only creating the symbol fails.
        EXPECT_EQ(library->createObject("t"), nullptr);
    }
    SwlFileSpec spec;
    SwlSymbolSpec symbol;
    symbol.name = "t";
    symbol.tag = "TEXT";
    symbol.record = swltest::TextSymbolRecord(good);
    spec.symbols = {symbol};
    for (uint32_t version : {2u, 3u}) {
        spec.version = version;
        const std::vector<uint8_t> whole = swltest::WriteSwl(spec);
        // Writes every prefix of the file, from empty to whole, where n == whole.size() is the
        // untouched file.
        for (size_t n = 0; n <= whole.size(); ++n) {
            SCOPED_TRACE(n);
            swltest::WriteFileBytes(Dir() / "cut.swl",
                                    std::vector<uint8_t>(whole.begin(), whole.begin() + n));
            boost::intrusive_ptr<ISwlLibrary> library(
                OpenSwlLibrary("cut.swl", [this](const std::string&) -> FlashTextureEntry& {
                    _entries.emplace_back();
                    return _entries.back();
                }));
            // A short prefix may fail to open at all. When one does open, the text object must be
            // made only from the complete file.
            if (library != nullptr) {
                boost::intrusive_ptr<IGCRef> made(library->createObject("t"));
                EXPECT_EQ(made != nullptr, n == whole.size());
            }
        }
    }
    // Discards the warnings the broken records logged.
    testsupport::LogRecorder::Instance().Clear();
}

// Adopts CreateStandAloneObject's reference.
boost::intrusive_ptr<IGCRef> HoldText(CPrototype<FlashText>* text) {
    // Passing false adds no reference, so the object goes away when the last intrusive_ptr to it
    // does.
    return boost::intrusive_ptr<IGCRef>(GCRefOf(text), false);
}

TEST_F(TextFieldTest, DrawingSnapsUnrotatedTextsUnderTheirMatrixAndPutsTheMatrixBack) {
    auto* text = CreateStandAloneObject<CPrototype<FlashText>>();
    boost::intrusive_ptr<IGCRef> hold = HoldText(text);
    text->setText("snap");
    text->setWidth(50.0f);
    // The field has one effect; each case checks that the drawn style still has it and that the
    // field keeps it.
    text->getStyle().effects = {"{\"type\":\"shadow\"}"};
    text->setSnapToPixels(true);

    // x and y are the drawn translation minus the starting one. An unrotated matrix with snapping
    // turns 10.6, 20.3 into 10, 20. Without snapping, or under a rotation, the fractions stay.
    const struct {
        const char* what;
        bool rotated;
        bool snap;
        float x, y;
    } cases[] = {{"snapped", false, true, 10.0f, 20.0f},
                 {"snap off", false, false, 10.6f, 20.3f},
                 {"rotated", true, true, 10.6f, 20.3f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        text->setSnapToPixels(c.snap);
        FlashMatrix m(1.0f, 0.0f, 10.6f, 0.0f, 1.0f, 20.3f);
        if (c.rotated) {
            m = FlashMatrix(0.0f, -1.0f, 10.6f, 1.0f, 0.0f, 20.3f);
        }
        _recorder.matrices.clear();
        _recorder.texts.clear();
        _render.setMatrix(m);
        _render.setColor(Color(1, 2, 3, 4));
        // Saved so the matrix used during drawing, and the one after it, can be compared against
        // it.
        const math::Matrix4 before = Render::device->GetMatrix(MatrixMode::ModelView);
        text->draw(_render);
        // The separate-effects stack is empty (off): one pass, with the effects.
        ASSERT_EQ(_recorder.matrices.size(), 1u);
        // Only the translation column is compared, as a difference from the matrix before drawing.
        EXPECT_FLOAT_EQ(_recorder.matrices[0].m[3][0] - before.m[3][0], c.x);
        EXPECT_FLOAT_EQ(_recorder.matrices[0].m[3][1] - before.m[3][1], c.y);
        EXPECT_EQ(_recorder.texts[0].style.effects.size(), 1u);
        EXPECT_TRUE(_recorder.texts[0].color == Color(1, 2, 3, 4));
        EXPECT_EQ(text->getStyle().effects.size(), 1u);
        // The model-view matrix is put back.
        EXPECT_EQ(Render::device->GetMatrix(MatrixMode::ModelView).m[3][0], before.m[3][0]);
    }

    // Text fields never catch hits; their bounds are their box.
    text->setHeight(8.0f);
    EXPECT_FALSE(text->hitTest(1.0f, 1.0f, nullptr));
    float x1, y1, x2, y2;
    ASSERT_TRUE(text->getBounds(x1, y1, x2, y2, nullptr));
    // The bounds run from the origin to the width set earlier (50) and the height just set (8).
    EXPECT_EQ(std::vector<float>({x1, y1, x2, y2}), std::vector<float>({0, 0, 50, 8}));

    // The prescale is mirrored into the style's scale.
    text->setPrescale(2.0f);
    EXPECT_EQ(text->getPrescale(), 2.0f);
    EXPECT_EQ(text->getStyle().scale, 2.0f);
}

// The separate pass needs both the field's flag and the top of the stack; it draws
// the same text again without effects, under the same matrix and colour, and the
// effects come back to the style and the description.
TEST_F(TextFieldTest, TheSeparateEffectsPassDrawsThePlainGlyphsAgainOverTheEffects) {
    auto* text = CreateStandAloneObject<CPrototype<FlashText>>();
    boost::intrusive_ptr<IGCRef> hold = HoldText(text);
    text->setText("fx");
    text->setWidth(40.0f);
    text->setSnapToPixels(true);
    const std::vector<std::string> effects = {"{\"type\":\"shadow\"}", "{\"type\":\"glow\"}"};
    text->getStyle().effects = effects;

    // kEmpty pushes nothing; the other two push true or false onto the separate-effects stack for
    // the draw and pop it afterwards.
    enum Stack { kEmpty, kPushedTrue, kPushedFalse };
    // Two passes happen only when the stack top is true and the field's flag is on; any other mix
    // draws once, with the effects.
    const struct {
        const char* what;
        Stack stack;
        bool fieldFlag;
        size_t passes;
    } cases[] = {{"stack empty", kEmpty, true, 1},
                 {"stack on", kPushedTrue, true, 2},
                 {"stack on, field off", kPushedTrue, false, 1},
                 {"stack off", kPushedFalse, true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stack != kEmpty) {
            // Pushed just before the draw and popped right after it, so the stack is empty again
            // between cases.
            PushSeparateTextEffects(c.stack == kPushedTrue);
        }
        text->setSeparateEffects(c.fieldFlag);
        _recorder.calls.clear();
        _recorder.texts.clear();
        _recorder.matrices.clear();
        _render.setMatrix(FlashMatrix(1.0f, 0.0f, 10.6f, 0.0f, 1.0f, 20.3f));
        _render.setColor(Color(9, 8, 7, 6));
        text->draw(_render);
        if (c.stack != kEmpty) {
            PopSeparateTextEffects();
        }

        ASSERT_EQ(_recorder.texts.size(), c.passes);
        // The first pass always carries the full effect list.
        EXPECT_EQ(_recorder.texts[0].style.effects, effects);
        if (c.passes == 2) {
            // One flush before the text, then both passes back to back.
            EXPECT_EQ(_recorder.calls, std::vector<std::string>({"flush", "text fx", "text fx"}));
            const FlashTextParams& plain = _recorder.texts[1];
            // The second pass draws the plain glyphs: no effects, but the same colour, width and
            // translation as the first.
            EXPECT_TRUE(plain.style.effects.empty());
            EXPECT_TRUE(plain.color == Color(9, 8, 7, 6));
            EXPECT_EQ(plain.width, 40.0f);
            EXPECT_EQ(_recorder.matrices[1].m[3][0], _recorder.matrices[0].m[3][0]);
            EXPECT_EQ(_recorder.matrices[1].m[3][1], _recorder.matrices[0].m[3][1]);
        }
        // After drawing, the effects are back in both the style and the text params.
        EXPECT_EQ(text->getStyle().effects, effects);
        EXPECT_EQ(text->getTextParams().style.effects, effects);
    }
    // Every push was matched by a pop, so the feature ends up off.
    EXPECT_FALSE(IsSeparateTextEffectsEnabled());
}

TEST_F(TextFieldTest, FitToBoxShrinksTheSizeAndTheStyleKeepsIt) {
    UseKitFont();
    auto* text = CreateStandAloneObject<CPrototype<FlashText>>();
    boost::intrusive_ptr<IGCRef> hold = HoldText(text);
    text->getStyle().face = kFontStyle;
    text->getStyle().size = 40.0f;
    // Eight W characters at size 40 cannot fit in a box 60 wide, so fit-to-box has to shrink the
    // size.
    text->setText("WWWWWWWW");
    text->setWidth(60.0f);
    text->setHeight(100.0f);
    text->setFitToBox(true);
    Render::device->Clear(kBlack);
    DrawFlashObject(text);
    // The reduced size is written back into the style and stays above 1.
    EXPECT_LT(text->getStyle().size, 40.0f);
    EXPECT_GT(text->getStyle().size, 1.0f);
}

TEST_F(TextFieldTest, ATextFieldPutsInkInsideItsBoxOnTheDevice) {
    UseKitFont();
    auto* text = CreateStandAloneObject<CPrototype<FlashText>>();
    boost::intrusive_ptr<IGCRef> hold = HoldText(text);
    text->getStyle().face = kFontStyle;
    text->getStyle().size = 16.0f;
    text->setText("Ink");
    text->setWidth(48.0f);
    text->setHeight(24.0f);
    // The box spans x 40 to 88 on the device.
    text->setPosition(40.0f, 40.0f);
    Render::device->Clear(kBlack);
    DrawFlashObject(text);
    // Ink must appear inside the box's columns and nowhere left of x 38 or from x 90 on.
    EXPECT_GT(CountInk(IRect(40, 0, 48, kScreenHeight)), 0);
    EXPECT_EQ(CountInk(IRect(0, 0, 38, kScreenHeight)), 0);
    EXPECT_EQ(CountInk(IRect(90, 0, kScreenWidth - 90, kScreenHeight)), 0);
}

}  // namespace

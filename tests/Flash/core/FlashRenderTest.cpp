// The renderer against a recording back end: constants sent once and again after
// a reset, out-of-range ids, clip lines and scissors transformed into drawing
// space, and the primitives forwarded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Flash/core/Render/FlashRender.h"
#include "Flash/core/Render/IDeviceRender.h"
#include "Support/ReportRecorder.h"

namespace {

// Writes every call it gets as one line.
class RecordingDeviceRender : public IDeviceRender {
public:
    // Every call the renderer forwards, in arrival order; Take empties it, so each expectation
    // sees only what came since the previous Take.
    std::vector<std::string> calls;

    void setShaderConstant(FlashRender&, int id, intptr_t v) override { Note("shader", id, v); }
    void setEnumConstant(FlashRender&, int id, intptr_t v) override { Note("enum", id, v); }
    void setConstantType3(FlashRender&, int id, intptr_t v) override { Note("type3", id, v); }
    // The three pointer-valued setters log 0 in place of their payload, so tests can tell them
    // apart only by kind and id.
    void setConstantType5(FlashRender&, int id, const void*) override { Note("type5", id, 0); }
    void setConstantType6(FlashRender&, int id, const void*) override { Note("type6", id, 0); }
    void setConstantType7(FlashRender&, int id, const void*) override { Note("type7", id, 0); }
    void setTextureConstant(FlashRender&, int id, intptr_t v) override { Note("texture", id, v); }
    // Coordinates go through N, so a transformed clip line is logged truncated toward zero.
    void pushClipLine(float x1, float y1, float x2, float y2) override {
        calls.push_back("clip " + N(x1) + " " + N(y1) + " " + N(x2) + " " + N(y2));
    }
    void popClipLine() override { calls.push_back("popClip"); }
    // Edges are reduced to "lr" for exactly ClipEdges(true, false, true, false) and "other" for
    // anything else, so the tests only show that this value passes through unchanged.
    void pushScissor(const IRect& r, ClipEdges e) override {
        calls.push_back("scissor " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
                        std::to_string(r.width) + " " + std::to_string(r.height) +
                        (e == ClipEdges(true, false, true, false) ? " lr" : " other"));
    }
    void popScissor() override { calls.push_back("popScissor"); }
    // No layout is built: callers receive nullptr and the call is logged as "layout".
    freetype::Text* getTextLayout(FlashTextParams&) override {
        calls.push_back("layout");
        return nullptr;
    }
    void drawText(FlashTextParams& p) override { calls.push_back("text " + p.text); }
    void drawQuad(const FPoint (&c)[4], const Color&, const FRect&) override {
        calls.push_back("quad " + N(c[0].x) + " " + N(c[0].y));
    }
    void flush() override { calls.push_back("flush"); }
    void beginBatch() override { calls.push_back("begin"); }
    void endBatch() override { calls.push_back("end"); }

    // Swapping with an empty vector hands back the log and leaves calls empty in one step.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

private:
    // static_cast<int> truncates toward zero, e.g. 2.9 logs as "2" and -2.9 as "-2".
    static std::string N(float v) { return std::to_string(static_cast<int>(v)); }
    void Note(const char* kind, int id, intptr_t v) {
        calls.push_back(std::string(kind) + " " + std::to_string(id) + " " + std::to_string(v));
    }
};

using Calls = std::vector<std::string>;

class FlashRenderTest : public ::testing::Test {
protected:
    // The device is attached before every test; declared before render, it is destroyed after it.
    void SetUp() override { render.setDevice(&device); }
    RecordingDeviceRender device;
    FlashRender render;
};

TEST_F(FlashRenderTest, AConstantIsSentOnceAndAgainAfterAReset) {
    // setConstantInt reaches the back end as a texture constant, sent at once because the value is
    // new.
    render.setConstantInt(1, 7);
    EXPECT_EQ(device.Take(), (Calls{"texture 1 7"}));
    render.setConstantInt(1, 7);
    EXPECT_EQ(device.Take(), Calls{});
    render.setConstantInt(1, 9);
    EXPECT_EQ(device.Take(), (Calls{"texture 1 9"}));

    // The reset flushes; the values stay and go out again at the next apply.
    render.resetConstants();
    // Only a flush reaches the device; no constant is resent until applyConstants.
    EXPECT_EQ(device.Take(), (Calls{"flush"}));
    render.applyConstants();
    EXPECT_EQ(device.Take(), (Calls{"texture 1 9"}));
    // After that apply the slots count as sent, so a second apply is silent.
    render.applyConstants();
    EXPECT_EQ(device.Take(), Calls{});

    // A dirty slot alone goes out again.
    render.setConstantInt(5, 3);
    // Drops the "texture 5 3" sent by the set itself, so the next check sees only what
    // markConstantDirty causes.
    device.Take();
    render.markConstantDirty(5);
    render.applyConstants();
    EXPECT_EQ(device.Take(), (Calls{"texture 5 3"}));

    // Setting an unchanged value still sends what is pending, and only that.
    render.markConstantDirty(5);
    // Slot 1 already holds 9, so its own value is not sent, yet the call still pushes out the
    // dirty slot 5.
    render.setConstantInt(1, 9);
    EXPECT_EQ(device.Take(), (Calls{"texture 5 3"}));
}

TEST_F(FlashRenderTest, AnIdOutOfRangeIsReportedAndTouchesNoSlot) {
    testsupport::ReportRecorder reports;
    // 64 is one past the last slot (63, checked below), so the call is reported and nothing is
    // sent.
    render.setConstantInt(64, 5);
    EXPECT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Last().title, "constant id out of range");
    EXPECT_EQ(reports.Last().message, "id < FLASH_MAX_CONSTANTS");
    EXPECT_EQ(device.Take(), Calls{});
    for (int id = 0; id < FLASH_MAX_CONSTANTS; ++id) {
        // Type 0 marks an unset slot; every slot must still be unset after the refused id.
        EXPECT_EQ(render.getConstant(id).type, 0u) << id;
    }
    // The last slot is in range.
    render.setConstantInt(63, 5);
    EXPECT_EQ(reports.Count(), 1u);
    EXPECT_EQ(device.Take(), (Calls{"texture 63 5"}));
}

// With the translation in the third and sixth arguments, the translated case moves (1,2)-(3,4) to
// (11,22)-(13,24). Under x-mirroring the endpoints map to (-1,2) and (-3,4) and are sent in
// swapped order; the 180-degree rotation has a positive determinant, so (-1,-2) stays first.
TEST_F(FlashRenderTest, ClipLinesAreTransformedAndSwappedUnderAMirror) {
    struct Case {
        const char* name;
        FlashMatrix matrix;
        Calls expected;
    };
    const Case cases[] = {
        {"identity", FlashMatrix(), {"flush", "clip 1 2 3 4"}},
        {"translated", FlashMatrix(1, 0, 10, 0, 1, 20), {"flush", "clip 11 22 13 24"}},
        // A mirrored matrix (negative determinant) turns the line over.
        {"mirrored x", FlashMatrix(-1, 0, 0, 0, 1, 0), {"flush", "clip -3 4 -1 2"}},
        {"mirrored y", FlashMatrix(1, 0, 0, 0, -1, 0), {"flush", "clip 3 -4 1 -2"}},
        // Rotation by 180 degrees mirrors nothing.
        {"rotated", FlashMatrix(-1, 0, 0, 0, -1, 0), {"flush", "clip -1 -2 -3 -4"}},
    };
    // Both push and pop forward a flush to the device before the clip call itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        render.setMatrix(c.matrix);
        render.pushClipLine(1, 2, 3, 4);
        EXPECT_EQ(device.Take(), c.expected);
        render.popClipLine();
        EXPECT_EQ(device.Take(), (Calls{"flush", "popClip"}));
    }
}

// Traced for "scaled and moved": x = 2*10+5 = 25, y = 0.5*20+1 = 11, width 2*30 = 60, height
// 0.5*40 = 20. In the fractional case 0.25*10 = 2.5 becomes 2 and the width 7.5 becomes 7; the
// edges are passed through unchanged.
TEST_F(FlashRenderTest, AScissorsCornersFollowTheMatrixUnnormalised) {
    struct Case {
        const char* name;
        FlashMatrix matrix;
        const char* expected;
    };
    const Case cases[] = {
        {"identity", FlashMatrix(), "scissor 10 20 30 40 lr"},
        {"scaled and moved", FlashMatrix(2, 0, 5, 0, 0.5f, 1), "scissor 25 11 60 20 lr"},
        // The corners swap sides: a negative width, passed on as it is.
        {"mirrored", FlashMatrix(-1, 0, 0, 0, 1, 0), "scissor -10 20 -30 40 lr"},
        // Differences are truncated toward zero.
        {"fractional", FlashMatrix(0.25f, 0, 0, 0, -0.3f, 0), "scissor 2 -6 7 -12 lr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        render.setMatrix(c.matrix);
        render.pushScissor(IRect(10, 20, 30, 40), ClipEdges(true, false, true, false));
        EXPECT_EQ(device.Take(), (Calls{"flush", c.expected}));
        render.popScissor();
        EXPECT_EQ(device.Take(), (Calls{"flush", "popScissor"}));
    }
}

// Primitives and batch calls are forwarded in call order; a renderer with no device must take the
// same calls without failing and still store constants.
TEST_F(FlashRenderTest, PrimitivesGoToTheBackEndAndNowhereWithout) {
    FlashTextParams text;
    text.text = "hello";
    const FPoint corners[4] = {FPoint(1, 2), FPoint(3, 2), FPoint(3, 4), FPoint(1, 4)};
    render.beginBatch();
    render.drawQuad(corners, Color(), FRect(0, 1, 0, 1));
    render.drawText(text);
    render.flush();
    render.endBatch();
    EXPECT_EQ(device.Take(), (Calls{"begin", "quad 1 2", "text hello", "flush", "end"}));

    // No setDevice: alone has no back end for any of these calls.
    FlashRender alone;
    alone.beginBatch();
    alone.drawQuad(corners, Color(), FRect(0, 1, 0, 1));
    alone.pushClipLine(0, 0, 1, 1);
    alone.setConstantInt(1, 4);
    alone.resetConstants();
    alone.endBatch();
    // The constant is stored even without a device, and resetConstants keeps it, as in the first
    // test.
    EXPECT_EQ(alone.getConstant(1).type, static_cast<uint32_t>(FlashRender::kTextureConstant));
}

}  // namespace

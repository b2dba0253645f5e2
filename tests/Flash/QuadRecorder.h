// A renderer back end for the display-list tests that records what leaves draw:
// every quad with its corners, colour and texture rectangle, the texture constant,
// clip lines, texts and flushes, in order.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Flash/core/Render/FlashRender.h"
#include "Flash/core/Render/IDeviceRender.h"

namespace flashtest {

struct RecordedQuad {
    FPoint corners[4];
    Color color;
    // Defaults to a zero rectangle until drawQuad fills it in.
    FRect uv{0.0f, 0.0f, 0.0f, 0.0f};
    // The recorder's texture value at the moment the quad was drawn.
    intptr_t texture = 0;
};

class QuadRecorder : public IDeviceRender {
public:
    std::vector<RecordedQuad> quads;
    // "clip x1 y1 x2 y2", "popClip", "quad", "text <text>", "flush", "texture".
    std::vector<std::string> calls;
    std::vector<FlashTextParams> texts;
    // The last value passed to setTextureConstant; it is stamped on every later quad until it
    // changes.
    intptr_t texture = 0;

    // These constant setters leave no entry, so the texture constant is the only constant that
    // shows in calls.
    void setShaderConstant(FlashRender&, int, intptr_t) override {}
    void setEnumConstant(FlashRender&, int, intptr_t) override {}
    void setConstantType3(FlashRender&, int, intptr_t) override {}
    void setConstantType5(FlashRender&, int, const void*) override {}
    void setConstantType6(FlashRender&, int, const void*) override {}
    void setConstantType7(FlashRender&, int, const void*) override {}
    void setTextureConstant(FlashRender&, int, intptr_t value) override {
        texture = value;
        calls.push_back("texture");
    }
    // Coordinates go through Number, so 10.0f appears as "10" and 0.5f as "0.5".
    void pushClipLine(float x1, float y1, float x2, float y2) override {
        calls.push_back("clip " + Number(x1) + " " + Number(y1) + " " + Number(x2) + " " +
                        Number(y2));
    }
    void popClipLine() override { calls.push_back("popClip"); }
    void pushScissor(const IRect&, ClipEdges) override {}
    void popScissor() override {}
    // No layout is offered; the recorder only keeps the text parameters.
    freetype::Text* getTextLayout(FlashTextParams&) override { return nullptr; }
    void drawText(FlashTextParams& params) override {
        // The parameters are copied whole so tests can inspect any of their fields afterwards.
        texts.push_back(params);
        calls.push_back("text " + params.text);
    }
    void drawQuad(const FPoint (&corners)[4], const Color& color, const FRect& uv) override {
        RecordedQuad quad;
        for (int i = 0; i < 4; ++i) {
            quad.corners[i] = corners[i];
        }
        quad.color = color;
        quad.uv = uv;
        // The texture is read at draw time, so a later setTextureConstant leaves earlier quads
        // unchanged.
        quad.texture = texture;
        quads.push_back(quad);
        calls.push_back("quad");
    }
    void flush() override { calls.push_back("flush"); }
    void beginBatch() override {}
    void endBatch() override {}

    // %g keeps at most six significant digits and drops trailing zeros: 1.5f gives "1.5" and
    // 123456789.0f gives "1.23457e+08".
    static std::string Number(float value) {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        return text;
    }
};

}  // namespace flashtest

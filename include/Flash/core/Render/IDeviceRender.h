// IDeviceRender: the back end the display list's renderer (FlashRender) draws
// through, and FlashTextParams, the description of one text to lay out or draw.
//
// The renderer's constants arrive through the setters of their types; quads,
// texts, clip lines and scissors arrive in drawing space. The engine's back end
// is FlashEngineRenderDevice (Flash/bindings/FlashEngineRender.h); tests record.
// The virtual operations are declared in their fixed slot order: do not reorder.
// Main thread only. Depends on the text style and the value types.
#pragma once

#include <cstdint>
#include <string>

#include "FreeType/TextStyle.h"
#include "Utils/ClipEdges.h"
#include "Utils/Color.h"
#include "Utils/FPoint.h"
#include "Utils/FRect.h"
#include "Utils/IRect.h"

class FlashRender;

namespace freetype {
class Text;
}

// What a text field hands the renderer for one text.
struct FlashTextParams {
    TextStyle style;
    std::string text;
    Color color;
    // The box the text is laid out in.
    float width = 0.0f;
    float height = 0.0f;
    // Shrink the font size until the text fits the box.
    bool fit = false;
    // Draw the layout through an off-screen copy (freetype::CTextRenderCache).
    bool cache = false;
};

class IDeviceRender {
public:
    virtual ~IDeviceRender() {}

    // Constant setters, one per constant type: 4 shader, 1 enumeration, 3, 5, 6, 7
    // (the last three get the whole 64-byte value), 2 texture.
    virtual void setShaderConstant(FlashRender& render, int id, intptr_t value) = 0;
    virtual void setEnumConstant(FlashRender& render, int id, intptr_t value) = 0;
    virtual void setConstantType3(FlashRender& render, int id, intptr_t value) = 0;
    virtual void setConstantType5(FlashRender& render, int id, const void* value) = 0;
    virtual void setConstantType6(FlashRender& render, int id, const void* value) = 0;
    virtual void setConstantType7(FlashRender& render, int id, const void* value) = 0;
    virtual void setTextureConstant(FlashRender& render, int id, intptr_t value) = 0;
    virtual void pushClipLine(float x1, float y1, float x2, float y2) = 0;
    virtual void popClipLine() = 0;
    virtual void pushScissor(const IRect& rect, ClipEdges edges) = 0;
    virtual void popScissor() = 0;
    // The laid-out text of the description (which a fitting layout changes).
    virtual freetype::Text* getTextLayout(FlashTextParams& params) = 0;
    virtual void drawText(FlashTextParams& params) = 0;
    virtual void drawQuad(const FPoint (&corners)[4], const Color& color, const FRect& uv) = 0;
    virtual void flush() = 0;
    virtual void beginBatch() = 0;
    virtual void endBatch() = 0;
};

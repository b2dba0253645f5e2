// The display list's renderer on the engine: FlashEngineRenderDevice, the back end
// (IDeviceRender) that draws through the engine's render device, a sprite batch
// of its own and the text renderer; the one process-wide FlashRender linked to
// it; DrawFlashObject, which draws one display object; and the two flag stacks
// that tell text drawing whether to snap to whole pixels and whether to draw text
// effects separately.
//
// Quads of one DrawFlashObject share one sprite-batch run; the batch is flushed
// only before a clip change, a text draw and a blend-mode change.
// Main thread only. Depends on FlashRender, the render device, the sprite batch,
// textures and the text layout and renderer.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Flash/core/Render/FlashRender.h"
#include "Flash/core/Render/IDeviceRender.h"
#include "Utils/Matrix4.h"

class IFlashDisplayObject;

namespace Render {
class SpriteBatch;
class Texture;
}  // namespace Render

class FlashEngineRenderDevice : public IDeviceRender {
public:
    // Draws with the batch (which it holds).
    explicit FlashEngineRenderDevice(boost::intrusive_ptr<Render::SpriteBatch> batch);
    ~FlashEngineRenderDevice() override;

    // Refused: the engine has no shader or further constant kinds here.
    void setShaderConstant(FlashRender& render, int id, intptr_t value) override;
    // Id 2 is the blend mode: 0 normal, 1 additive, 2 multiplying.
    void setEnumConstant(FlashRender& render, int id, intptr_t value) override;
    void setConstantType3(FlashRender& render, int id, intptr_t value) override;
    void setConstantType5(FlashRender& render, int id, const void* value) override;
    void setConstantType6(FlashRender& render, int id, const void* value) override;
    void setConstantType7(FlashRender& render, int id, const void* value) override;
    // Id 1 is the texture (a Render::Texture*); null keeps the current one.
    void setTextureConstant(FlashRender& render, int id, intptr_t value) override;
    void pushClipLine(float x1, float y1, float x2, float y2) override;
    void popClipLine() override;
    void pushScissor(const IRect& rect, ClipEdges edges) override;
    void popScissor() override;
    freetype::Text* getTextLayout(FlashTextParams& params) override;
    void drawText(FlashTextParams& params) override;
    void drawQuad(const FPoint (&corners)[4], const Color& color, const FRect& uv) override;
    void flush() override;
    // Nested batches begin and end the sprite batch once.
    void beginBatch() override;
    void endBatch() override;

    Render::Texture* getCurrentTexture() const { return _texture; }
    Render::SpriteBatch* getSpriteBatch() const { return _batch.get(); }
    int getBatchDepth() const { return _batchDepth; }

private:
    struct ClipLine {
        float x1, y1, x2, y2;
    };
    // Takes every applied line off the device, then puts the pushed ones on.
    void syncClipLines();

    boost::intrusive_ptr<Render::SpriteBatch> _batch;
    Render::Texture* _texture = nullptr;
    uint16_t _batchDepth = 0;
    std::vector<ClipLine> _pushedLines;
    std::vector<ClipLine> _appliedLines;
};

// Makes the process-wide renderer and its engine back end, once, and the text
// renderer's glyph render cache; later calls do nothing.
void CreateFlashRenderer();
// The process-wide renderer; null before CreateFlashRenderer.
FlashRender* GetFlashRender();

// Draws one display object (null draws nothing) in the device's current colour
// under the object's own matrix and colour, in one batch, then resets the
// renderer's constants, which also flushes: noFlush is accepted for the callers
// that pass it, and the draw is complete when this returns either way.
void DrawFlashObject(IFlashDisplayObject* object, bool noFlush = false);

// The display-list matrix as the render device's 4x4 matrix (row vectors, the
// translation in row 3): x' = m0 x + m1 y + m2, y' = m3 x + m4 y + m5.
math::Matrix4 FlashMatrixToDevice(const FlashMatrix& matrix);

// The text flag stacks. Pixel snapping is on while its stack is empty; separate
// text effects are off while theirs is (the engine itself never pushes it).
void PushTextPixelSnap(bool snap);
// Nothing when the stack is empty.
void PopTextPixelSnap();
bool IsTextPixelSnapEnabled();
void PushSeparateTextEffects(bool separate);
// Nothing when the stack is empty.
void PopSeparateTextEffects();
bool IsSeparateTextEffectsEnabled();

namespace FlashTextFlags {
// Builds both stacks (empty) during the engine's static set-up.
void setUpStacks();
}  // namespace FlashTextFlags

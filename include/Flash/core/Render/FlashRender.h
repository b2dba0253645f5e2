// FlashRender: the display list's renderer. Display objects never talk to the
// render device; they draw through the renderer, which carries the current
// transform from the drawn object's space to the drawing space and the product of
// the colours along the walk. Containers multiply their children's matrices and
// colours in for each child's draw and put the old ones back afterwards.
//
// The renderer forwards its few drawing primitives (quads, texts, clip lines,
// scissors, batches) to a back end (IDeviceRender), and keeps a table of numbered
// render constants (the texture, the blend mode) that it sends to the back end
// only when they change, and all of them again after resetConstants. Without a
// back end the primitives do nothing.
// Main thread only. Depends on FlashMatrix, Color, IRect, ClipEdges and
// IDeviceRender.
#pragma once

#include <cstdint>
#include <cstring>

#include "Flash/core/FlashMatrix.h"
#include "Flash/core/Render/IDeviceRender.h"
#include "Utils/ClipEdges.h"
#include "Utils/Color.h"
#include "Utils/FPoint.h"
#include "Utils/FRect.h"
#include "Utils/IRect.h"

// The number of render-constant slots; ids run from 0 to 63.
constexpr int FLASH_MAX_CONSTANTS = 64;

class FlashRender {
public:
    // The kinds of constants; each is sent through its own back-end setter.
    enum ConstantType : uint32_t {
        kUnset = 0,
        kEnumConstant = 1,
        kTextureConstant = 2,
        kConstantType3 = 3,
        kShaderConstant = 4,
        kConstantType5 = 5,
        kConstantType6 = 6,
        kConstantType7 = 7,
    };
    // The constant ids the engine back end understands.
    static constexpr int kTextureConstantId = 1;
    static constexpr int kBlendModeConstantId = 2;

    // One slot: a value large enough for a 4x4 float matrix (an integer or a
    // texture uses the first bytes), its type and whether the back end has it.
    struct Constant {
        unsigned char value[64];
        uint32_t type;
        uint8_t sent;
    };

    // The identity, opaque white, no constants and no back end.
    FlashRender();
    FlashRender(const FlashRender&) = delete;
    FlashRender& operator=(const FlashRender&) = delete;

    IDeviceRender* getDevice() const { return _device; }
    void setDevice(IDeviceRender* device) { _device = device; }

    void setMatrix(const FlashMatrix& matrix) { _matrix = matrix; }
    FlashMatrix getMatrix() const { return _matrix; }
    // matrix := matrix · m.
    void multiplyMatrix(const FlashMatrix& m) { _matrix = FlashMatrix::multiply(_matrix, m); }
    // Copies the matrix to saved, then multiplies it by m.
    void pushMatrix(const FlashMatrix& m, FlashMatrix& saved) {
        saved = _matrix;
        multiplyMatrix(m);
    }

    // Stores the colour; answers the previous one.
    Color setColor(const Color& color) {
        const Color previous = _color;
        _color = color;
        return previous;
    }
    const Color& getColor() const { return _color; }

    void beginBatch();
    void endBatch();
    void flush();
    // Corners in drawing space, in the order they are drawn.
    void drawQuad(const FPoint (&corners)[4], const Color& color, const FRect& uv) {
        if (_device != nullptr) {
            _device->drawQuad(corners, color, uv);
        }
    }
    void drawText(FlashTextParams& params);

    // A clip line through two points of the current space; the back end gets the
    // points in drawing space, swapped when the matrix mirrors.
    void pushClipLine(float x1, float y1, float x2, float y2);
    void popClipLine();
    // A rectangle of the current space; the back end gets its corners transformed,
    // not normalised (a mirrored axis gives a negative size), each held within
    // ±2^24 (NaN as 0) before it becomes an int.
    void pushScissor(const IRect& rect, ClipEdges edges);
    void popScissor();

    // Stores the value as a texture constant and sends it when it changed; then
    // sends whatever else is pending. An id of 64 or more is reported and ignored.
    // The common case, the same texture again with nothing pending, returns inline.
    void setConstantInt(int id, intptr_t value) {
        if (_constantsApplied != 0 && id >= 0 && id < FLASH_MAX_CONSTANTS) {
            const Constant& slot = _constants[id];
            intptr_t stored;
            std::memcpy(&stored, slot.value, sizeof(stored));
            if (stored == value && slot.type == kTextureConstant) {
                return;
            }
        }
        storeConstantInt(id, value);
    }
    // The slot is sent again by the next applyConstants.
    void markConstantDirty(int id);
    // Flushes; every slot is sent again by the next applyConstants.
    void resetConstants();
    // Sends every slot not sent yet (unset slots send nothing).
    void applyConstants();

    const Constant& getConstant(int id) const { return _constants[id]; }

private:
    // setConstantInt's work when the value changed or constants are pending.
    void storeConstantInt(int id, intptr_t value);
    void sendConstant(int id);

    FlashMatrix _matrix;
    Color _color;
    uint8_t _constantsApplied = 0;
    Constant _constants[FLASH_MAX_CONSTANTS];
    IDeviceRender* _device = nullptr;
};

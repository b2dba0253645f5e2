/*
 * Renderer front end over an optional device: every call forwards to _device when one is set and
 * otherwise does nothing. Clip lines and scissors flush pending geometry first, then pass through
 * the current matrix before reaching the device. Constants live in a fixed slot table with a sent
 * flag per slot and a table-wide applied flag. applyConstants resends unsent slots once and then
 * skips until something is marked dirty.
 */
#include "Flash/core/Render/FlashRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Utils/Checks.h"

namespace {

// Far beyond any screen, and small enough that corners, their differences and
// the back end's sums of corner and size all stay within an int.
constexpr float kLargestScissorCoordinate = 16777216.0f;

// A transformed scissor corner before it becomes an int: NaN (a singular or
// broken matrix) gives 0, and values are held within ±kLargestScissorCoordinate.
float ScissorCoordinate(float value) {
    if (std::isnan(value)) {
        return 0.0f;
    }
    return std::max(-kLargestScissorCoordinate, std::min(kLargestScissorCoordinate, value));
}

}  // namespace

FlashRender::FlashRender() {
    // Slots start zeroed, including their sent flags.
    std::memset(_constants, 0, sizeof(_constants));
}

void FlashRender::beginBatch() {
    if (_device != nullptr) {
        _device->beginBatch();
    }
}

void FlashRender::endBatch() {
    if (_device != nullptr) {
        _device->endBatch();
    }
}

void FlashRender::flush() {
    if (_device != nullptr) {
        _device->flush();
    }
}

void FlashRender::drawText(FlashTextParams& params) {
    if (_device != nullptr) {
        _device->drawText(params);
    }
}

void FlashRender::pushClipLine(float x1, float y1, float x2, float y2) {
    // Flushing first draws what was batched under the old clip.
    flush();
    _matrix.transform(x1, y1);
    _matrix.transform(x2, y2);
    if (_device == nullptr) {
        return;
    }
    const float* m = _matrix.m;
    // The determinant's sign tells whether the matrix mirrors; for example, a scale of -1 on x
    // gives -1.
    if (m[0] * m[4] - m[1] * m[3] > 0.0f) {
        _device->pushClipLine(x1, y1, x2, y2);
    } else {
        // A mirrored space turns the kept side over: swap the points back.
        _device->pushClipLine(x2, y2, x1, y1);
    }
}

void FlashRender::popClipLine() {
    flush();
    if (_device != nullptr) {
        _device->popClipLine();
    }
}

void FlashRender::pushScissor(const IRect& rect, ClipEdges edges) {
    flush();
    float x1 = static_cast<float>(rect.x);
    float y1 = static_cast<float>(rect.y);
    // Example: rect 10, 20, 30, 40 under a scale of 2 gives corners 20, 40 and 80, 120, hence
    // IRect 20, 40, 60, 80.
    float x2 = static_cast<float>(rect.x) + static_cast<float>(rect.width);
    float y2 = static_cast<float>(rect.y) + static_cast<float>(rect.height);
    _matrix.transform(x1, y1);
    _matrix.transform(x2, y2);
    x1 = ScissorCoordinate(x1);
    y1 = ScissorCoordinate(y1);
    x2 = ScissorCoordinate(x2);
    y2 = ScissorCoordinate(y2);
    const IRect transformed(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
                            static_cast<int>(y2 - y1));
    if (_device != nullptr) {
        _device->pushScissor(transformed, edges);
    }
}

void FlashRender::popScissor() {
    flush();
    if (_device != nullptr) {
        _device->popScissor();
    }
}

void FlashRender::storeConstantInt(int id, intptr_t value) {
    if (id < 0 || id >= FLASH_MAX_CONSTANTS) {
        ReportError("constant id out of range", "id < FLASH_MAX_CONSTANTS", __FILE__, __LINE__);
        return;
    }
    Constant& slot = _constants[id];
    intptr_t stored;
    std::memcpy(&stored, slot.value, sizeof(stored));
    // Only a changed value or type is resent, and the slot is recorded as a texture constant
    // whatever it held before.
    if (stored != value || slot.type != kTextureConstant) {
        std::memcpy(slot.value, &value, sizeof(value));
        slot.type = kTextureConstant;
        if (_device != nullptr) {
            _device->setTextureConstant(*this, id, value);
        }
        slot.sent = 1;
    }
    // Also sends any other slots still marked unsent, if the table is not yet applied.
    applyConstants();
}

void FlashRender::markConstantDirty(int id) {
    if (id < 0 || id >= FLASH_MAX_CONSTANTS) {
        ReportError("constant id out of range", "id < FLASH_MAX_CONSTANTS", __FILE__, __LINE__);
        return;
    }
    _constants[id].sent = 0;
    // Clearing the applied flag makes the next applyConstants scan the table.
    _constantsApplied = 0;
}

void FlashRender::resetConstants() {
    flush();
    // Every slot is marked unsent, so the next applyConstants resends each set slot.
    _constantsApplied = 0;
    for (Constant& slot : _constants) {
        slot.sent = 0;
    }
}

void FlashRender::applyConstants() {
    if (_constantsApplied != 0) {
        return;
    }
    for (int id = 0; id < FLASH_MAX_CONSTANTS; ++id) {
        if (_constants[id].sent == 0) {
            sendConstant(id);
            // The flag is set even when sendConstant returned early with no device, so those slots
            // are not retried until marked dirty again.
            _constants[id].sent = 1;
        }
    }
    _constantsApplied = 1;
}

void FlashRender::sendConstant(int id) {
    const Constant& slot = _constants[id];
    if (_device == nullptr || slot.type == kUnset) {
        return;
    }
    intptr_t value;
    // memcpy reads the buffer as an intptr_t without relying on its alignment or type.
    std::memcpy(&value, slot.value, sizeof(value));
    switch (slot.type) {
        case kEnumConstant:
            _device->setEnumConstant(*this, id, value);
            break;
        case kTextureConstant:
            _device->setTextureConstant(*this, id, value);
            break;
        case kConstantType3:
            _device->setConstantType3(*this, id, value);
            break;
        case kShaderConstant:
            _device->setShaderConstant(*this, id, value);
            break;
        case kConstantType5:
            // These three types get the raw value buffer rather than one intptr_t.
            _device->setConstantType5(*this, id, slot.value);
            break;
        case kConstantType6:
            _device->setConstantType6(*this, id, slot.value);
            break;
        case kConstantType7:
            _device->setConstantType7(*this, id, slot.value);
            break;
        default:
            break;
    }
}

/*
 * Draws a text field through the render's text path. Each draw copies the field's values into its
 * layout parameters, settles the current matrix, draws, and can add a second pass without effects.
 * In fit-to-box mode the field keeps the size the layout chose. Hit tests never hit, bounds are
 * the field's box, and a free function measures a field's laid-out text at its width.
 */
#include "Flash/bindings/FlashText.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Flash/bindings/FlashEngineRender.h"
#include "Flash/core/Render/FlashRender.h"
#include "FreeType/Text.h"
#include "FreeType/TextRenderCache.h"
#include "Render/RenderDeviceInterface.h"

// Explicit instantiations emit these templates' code for FlashText in this translation unit.
template class FlashDisplayObject<IFlashText>;
template class CPrototype<FlashText>;
template class CPrototypeWeak<FlashText>;

// The IPrototype base is default-constructed, not copied; the display-object base and every field
// come from the source.
FlashText::FlashText(const FlashText& source)
    : IPrototype(),
      FlashDisplayObject<IFlashText>(source),
      _params(source._params),
      _style(source._style),
      _width(source._width),
      _height(source._height),
      _snapToPixels(source._snapToPixels),
      _separateEffects(source._separateEffects),
      _fitToBox(source._fitToBox),
      _useRenderCache(source._useRenderCache),
      _text(source._text) {}

void FlashText::setText(const std::string& text) {
    if (text != _text) {
        _text = text;
    }
}

void FlashText::setWidth(float width) {
    if (width != _width) {
        _width = width;
    }
}

void FlashText::setHeight(float height) {
    if (height != _height) {
        _height = height;
    }
}

// Runs at the start of each draw, so the setters only store values.
void FlashText::updateTextParams() {
    _params.style = _style;
    _params.text = _text;
    _params.width = _width;
    _params.height = _height;
    _params.fit = _fitToBox;
}

void FlashText::draw(FlashRender& render) {
    IFlashCustomDrawOperation* operation = getCustomDrawOperation();
    if (operation != nullptr && !operation->beforeDraw(this, render)) {
        return;
    }
    updateTextParams();

    FlashMatrix matrix = render.getMatrix();
    float* m = matrix.m;
    // Only a matrix with no rotation or shear is adjusted: off-diagonal terms whose squares sum
    // below 1e-8 are zeroed. Snapping truncates the translation toward zero to a whole multiple of
    // the scale: scale 2 with x 13.7 gives 12, and -13.7 gives -12.
    if (m[1] * m[1] + m[3] * m[3] < 1e-8f) {
        m[1] = 0.0f;
        m[3] = 0.0f;
        if (_snapToPixels && IsTextPixelSnapEnabled()) {
            // Whole units of the scale; a zero scale has no units to snap to.
            if (m[0] != 0.0f) {
                m[2] = std::trunc(m[2] / m[0]) * m[0];
            }
            if (m[4] != 0.0f) {
                m[5] = std::trunc(m[5] / m[4]) * m[4];
            }
        }
    }
    // The text system binds textures of its own.
    render.flush();
    // Pending drawing goes out first, and the texture constant is marked dirty so the next draw
    // after the text binds its own texture again.
    render.markConstantDirty(FlashRender::kTextureConstantId);

    Render::device->PushMatrix();
    Render::device->MultMatrix(FlashMatrixToDevice(matrix));
    Render::device->SetBlendMode(BlendMode::Normal);

    _params.color = render.getColor();
    _params.cache = _useRenderCache;
    render.drawText(_params);
    if (_fitToBox) {
        // The layout lowered the size until the text fitted; the field keeps it.
        _style.size = _params.style.size;
    }
    // The pass above drew the style's effects; this one draws the text again with them removed,
    // then puts them back.
    if (_separateEffects && IsSeparateTextEffectsEnabled()) {
        std::vector<std::string> effects = std::move(_params.style.effects);
        _params.style.effects.clear();
        render.drawText(_params);
        _params.style.effects = std::move(effects);
    }
    Render::device->PopMatrix();

    if (operation != nullptr) {
        operation->afterDraw(this, render);
    }
}

bool FlashText::hitTest(float, float, IHitTestDelegate*) {
    return false;
}

// Always reports bounds: the box from (0, 0) to the field's width and height, mapped into the
// target's space when a target is given.
bool FlashText::getBounds(float& x1, float& y1, float& x2, float& y2, IFlashDisplayObject* target) {
    if (target == nullptr) {
        x1 = 0.0f;
        y1 = 0.0f;
        x2 = _width;
        y2 = _height;
        return true;
    }
    x1 = 0.0f;
    y1 = 0.0f;
    x2 = _width;
    y2 = _height;
    FlashDisplayTree::RectToTarget(this, target, x1, y1, x2, y2);
    return true;
}

// When no cached layout exists, the results are those of a default-constructed TextBox.
void MeasureTextFieldContent(IFlashText* field, float& x1, float& y1, float& x2, float& y2) {
    freetype::TextBox box;
    if (freetype::Text* layout = freetype::GetCachedText(field->getText(), field->getStyle())) {
        box = layout->Measure(field->getWidth());
    }
    x1 = box.left;
    y1 = box.top;
    x2 = box.left + box.width;
    y2 = box.top + box.height;
}

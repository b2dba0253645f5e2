// FlashText: the display object that shows a text laid out in a box with a text
// style ("TEXT" symbols of SWL libraries).
//
// The field keeps its style, box, text and four flags: snap to pixels (off),
// separate effects (on), fit to box (off) and use render cache (off). It draws
// through the renderer's text operation under its matrix on the render device;
// without rotation or shear the matrix loses its tiny cross terms and, when the
// field and the text pixel-snap stack agree, its translation snaps to whole
// units of its scale. With separate effects (and the stack's consent) the text is
// drawn a second time without its effects, so that the plain glyphs lie over the
// effects of the first pass. Fit to box lowers the style's font size in place.
// Text fields never catch hits.
//
// Copies (instances and clones) copy the style, box, flags and text.
// Main thread only. Depends on FlashDisplayObject, the object model, the renderer,
// the text flag stacks and the render device.
#pragma once

#include <cstdint>
#include <string>

#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashDisplayObject.h"
#include "Flash/core/IFlashText.h"
#include "Flash/core/IFlashUnknown.h"
#include "Flash/core/Render/IDeviceRender.h"

class FlashText : public IPrototype, public FlashDisplayObject<IFlashText> {
public:
    // Prototype, text, display object.
    static constexpr int32_t kInterfaceIds[] = {IPrototype::kInterfaceId, IFlashText::kInterfaceId,
                                                IFlashDisplayObject::kInterfaceId, 0};

    FlashText() = default;
    FlashText(const FlashText& source);

    // IFlashText.
    void setText(const std::string& text) override;
    std::string getText() override { return _text; }
    void setWidth(float width) override;
    void setHeight(float height) override;
    void setPrescale(float prescale) override { _style.scale = prescale; }
    float getWidth() override { return _width; }
    float getHeight() override { return _height; }
    float getPrescale() override { return _style.scale; }
    void setSnapToPixels(bool snap) override { _snapToPixels = snap; }
    void setSeparateEffects(bool separate) override { _separateEffects = separate; }
    bool getSnapToPixels() override { return _snapToPixels; }
    bool getSeparateEffects() override { return _separateEffects; }
    void setStyle(const TextStyle& style) override { _style = style; }
    TextStyle& getStyle() override { return _style; }
    void setUseRenderCache(bool use) override { _useRenderCache = use; }
    bool getUseRenderCache() override { return _useRenderCache; }
    void setFitToBox(bool fit) override { _fitToBox = fit; }
    bool getFitToBox() override { return _fitToBox; }

    void draw(FlashRender& render) override;
    // Always false.
    bool hitTest(float x, float y, IHitTestDelegate* delegate) override;
    // (0, 0, width, height), or its corners in the target's space.
    bool getBounds(float& x1, float& y1, float& x2, float& y2,
                   IFlashDisplayObject* target) override;

    // Refreshes the text description's style, text, box and fit flag (not its
    // colour or cache flag).
    void updateTextParams();
    FlashTextParams& getTextParams() { return _params; }

    // Declared here so that it serves both interface parts.
    void markChildren() override { FlashDisplayObject<IFlashText>::markChildren(); }

private:
    FlashTextParams _params;
    TextStyle _style;
    float _width = 0.0f;
    float _height = 0.0f;
    bool _snapToPixels = false;
    bool _separateEffects = true;
    bool _fitToBox = false;
    bool _useRenderCache = false;
    std::string _text;
};

// Compiled once, in FlashText.cpp.
extern template class FlashDisplayObject<IFlashText>;
extern template class CPrototype<FlashText>;
extern template class CPrototypeWeak<FlashText>;

// The box a field's text covers when laid out in the field's style with the
// field's width as the wrap width, in the field's own space; four zeros when the
// text does not lay out.
void MeasureTextFieldContent(IFlashText* field, float& x1, float& y1, float& x2, float& y2);

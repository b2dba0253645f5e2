// IFlashText: a text field of the display list, laid out in a box with a text style.
//
// The virtual operations are declared in their fixed slot order, which the Lua
// binding relies on: do not reorder them.
// Main thread only. Depends on IFlashDisplayObject and TextStyle.
#pragma once

#include <cstdint>
#include <string>

#include "Flash/core/IFlashDisplayObject.h"
#include "FreeType/TextStyle.h"

class IFlashText : public IFlashDisplayObject {
public:
    static constexpr int32_t kInterfaceId = 6;

    virtual void setText(const std::string& text) = 0;
    virtual std::string getText() = 0;
    virtual void setWidth(float width) = 0;
    virtual void setHeight(float height) = 0;
    virtual void setPrescale(float prescale) = 0;
    virtual float getWidth() = 0;
    virtual float getHeight() = 0;
    virtual float getPrescale() = 0;
    virtual void setSnapToPixels(bool snap) = 0;
    virtual void setSeparateEffects(bool separate) = 0;
    virtual bool getSnapToPixels() = 0;
    virtual bool getSeparateEffects() = 0;
    virtual void setStyle(const TextStyle& style) = 0;
    // The field's own style: changing it changes the field.
    virtual TextStyle& getStyle() = 0;
    virtual void setUseRenderCache(bool use) = 0;
    virtual bool getUseRenderCache() = 0;
    virtual void setFitToBox(bool fit) = 0;
    virtual bool getFitToBox() = 0;

protected:
    ~IFlashText() = default;
};

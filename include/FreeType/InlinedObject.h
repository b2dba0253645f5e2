// Something laid out like one glyph inside a text (an image or a display object) and
// drawn by the text renderer. Owned by the text it was added to. Depends on Color.
#pragma once

#include "Utils/Color.h"

namespace freetype {

class InlinedObject {
public:
    virtual ~InlinedObject() = default;
    virtual void GetSize(float& width, float& height) = 0;
    virtual void Draw(float x, float y, Color color) = 0;
};

}  // namespace freetype

// Something laid out like one glyph inside a text (an image or a display object) and
// drawn by the text renderer. Owned by the text it was added to.
//
// Display objects come from the display list, which sits above text: it installs
// the maker of their inline objects (SetInlinedObjectMaker) during static set-up.
// Depends on Color.
#pragma once

#include <string>

#include "Utils/Color.h"

namespace freetype {

class InlinedObject {
public:
    virtual ~InlinedObject() = default;
    virtual void GetSize(float& width, float& height) = 0;
    virtual void Draw(float x, float y, Color color) = 0;
};

// Makes the inline object of a display-object path ("library.symbol"); null when
// the path names no object.
using InlinedObjectMaker = InlinedObject* (*)(const std::string& path);
void SetInlinedObjectMaker(InlinedObjectMaker maker);
// Null until one is installed.
InlinedObjectMaker GetInlinedObjectMaker();

}  // namespace freetype

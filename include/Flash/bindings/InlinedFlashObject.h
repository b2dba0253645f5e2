// InlinedFlashObject: a display object shown inside a text, where the markup has an
// "img" tag whose source is a library path ("library.symbol").
//
// The object is made from the library registry and held with AddRefIfAlive. Its
// size is its bounds in its own space: the width their maximum x, the height minus
// their minimum y. Drawn at (x, y) it is moved there (its own position plus
// (x, y)), takes the text's colour, is drawn at once and gets its position back.
// The display list installs MakeInlinedFlashObject as the text system's inline
// object maker during static set-up.
// Main thread only. Depends on the library registry, DrawFlashObject and the text
// system's inline objects.
#pragma once

#include <string>

#include "FreeType/InlinedObject.h"

class IFlashDisplayObject;

class InlinedFlashObject : public freetype::InlinedObject {
public:
    // Holds the object (not null).
    explicit InlinedFlashObject(IFlashDisplayObject* object);
    ~InlinedFlashObject() override;
    InlinedFlashObject(const InlinedFlashObject&) = delete;
    InlinedFlashObject& operator=(const InlinedFlashObject&) = delete;

    void GetSize(float& width, float& height) override;
    void Draw(float x, float y, Color color) override;

    IFlashDisplayObject* GetObject() const { return _object; }

private:
    IFlashDisplayObject* _object;
    float _width = 0.0f;
    float _height = 0.0f;
};

// The inline object of the path; null when the registry makes no object of it.
freetype::InlinedObject* MakeInlinedFlashObject(const std::string& path);

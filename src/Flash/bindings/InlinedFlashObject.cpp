/*
 * Wraps a display object from the resource manager as an inline object for text layout. The
 * constructor takes a reference and fixes the size from the object's bounds. Draw moves the object
 * by the layout offset, tints it, draws it and then puts its position back.
 */
#include "Flash/bindings/InlinedFlashObject.h"

#include "Flash/bindings/FlashEngineRender.h"
#include "Flash/bindings/FlashResourceManager.h"
#include "Flash/core/IFlashDisplayObject.h"

InlinedFlashObject::InlinedFlashObject(IFlashDisplayObject* object) : _object(object) {
    AddRefIfAlive(_object);
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    _object->getBounds(x1, y1, x2, y2, nullptr);
    _width = x2;
    // Width is the right edge and height is minus the top edge, so the object's origin is treated
    // as its baseline: bounds with a top edge of -20 give a height of 20.
    _height = -y1;
}

InlinedFlashObject::~InlinedFlashObject() {
    ReleaseIfAlive(_object);
}

void InlinedFlashObject::GetSize(float& width, float& height) {
    width = _width;
    height = _height;
}

void InlinedFlashObject::Draw(float x, float y, Color color) {
    float px = 0.0f;
    float py = 0.0f;
    _object->getPosition(px, py);
    _object->setPosition(px + x, py + y);
    _object->setColor(color);
    DrawFlashObject(_object);
    // Restoring the position keeps repeated draws from adding the layout offset up.
    _object->setPosition(px, py);
}

freetype::InlinedObject* MakeInlinedFlashObject(const std::string& path) {
    IFlashDisplayObject* object = Flash::FlashResourceManager::Instance().createObject(path);
    if (object == nullptr) {
        return nullptr;
    }
    return new InlinedFlashObject(object);
}

// The display-object properties of the tweens.
#include "Flash/fx/FXProperties.h"

#include <cmath>
#include <cstdint>

#include "Flash/core/IFlashRasterSprite.h"

namespace fx {

// Tween properties that map one float onto part of the display object returned by object():
// position, rotation, alpha, colour channels, scales and the edges of a raster sprite's custom
// box. With no object, reads give 0 and writes do nothing. Numbers stored in pairs or boxes are
// read whole, one part changed and written back whole; colour channels turn a byte into byte / 255
// and back through ColorByteOf; the uniform scale keeps the ratio of the two axis scales.
uint8_t ColorByteOf(float v) {
    const float product = v * 255.0f;
    // 2^63 is exact in float; the test also refuses a product that is not a number.
    const float limit = 9223372036854775808.0f;
    if (!(product >= -limit && product < limit)) {
        return 0;
    }
    // Truncates toward zero and keeps the low byte, so values outside 0 to 1 wrap: 0.5 gives 127,
    // 2 gives 510 and so 254, and -0.1 gives -25 and so 231.
    return static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(product)) & 0xffu);
}

namespace {

// One of the two numbers of a pair the object reads and writes together (the
// position, the scales): index 0 the first, 1 the second.
using FxPropertyPairGetter = void (IFlashDisplayObject::*)(float&, float&) const;
using FxPropertyPairSetter = void (IFlashDisplayObject::*)(float, float);

float GetFxPropertyPairPart(IFlashDisplayObject* object, FxPropertyPairGetter get, int index) {
    // Starts at zero so that with no object the part reads 0.
    float pair[2] = {0.0f, 0.0f};
    if (object != nullptr) {
        (object->*get)(pair[0], pair[1]);
    }
    return pair[index];
}

void SetFxPropertyPairPart(IFlashDisplayObject* object, FxPropertyPairGetter get,
                           FxPropertyPairSetter set, int index, float v) {
    if (object == nullptr) {
        return;
    }
    float pair[2];
    (object->*get)(pair[0], pair[1]);
    // Both numbers were read first so the write keeps the other: setting x to 5 on position (3, 4)
    // writes (5, 4).
    pair[index] = v;
    (object->*set)(pair[0], pair[1]);
}

// The channel Channel of the object's colour, read as byte / 255 or
// written from a value, leaving the other channels as they were.
template <uint8_t Color::*Channel>
float GetFxColorChannel(IFlashDisplayObject* object) {
    // A byte of 255 reads 1 and 51 reads 0.2.
    return object != nullptr ? static_cast<float>(object->getColor().*Channel) / 255.0f : 0.0f;
}

template <uint8_t Color::*Channel>
void SetFxColorChannel(IFlashDisplayObject* object, float v) {
    if (object == nullptr) {
        return;
    }
    Color color = object->getColor();
    // Only this channel changes; the others are written back as read.
    color.*Channel = ColorByteOf(v);
    object->setColor(color);
}

// One edge of the custom box of a raster sprite, index 0 to 3: start x, start y,
// end x, end y. An object that is no raster sprite has none.
IFlashRasterSprite* FxCustomBoxOwner(IFlashDisplayObject* object) {
    return object != nullptr ? object->asRasterSprite() : nullptr;
}

float GetFxCustomBoxEdge(IFlashDisplayObject* object, int index) {
    IFlashRasterSprite* sprite = FxCustomBoxOwner(object);
    if (sprite == nullptr) {
        return 0.0f;
    }
    float box[4];
    sprite->getCustomBox(box[0], box[1], box[2], box[3]);
    // index must be 0 to 3; it is not checked.
    return box[index];
}

void SetFxCustomBoxEdge(IFlashDisplayObject* object, int index, float v) {
    IFlashRasterSprite* sprite = FxCustomBoxOwner(object);
    if (sprite == nullptr) {
        return;
    }
    float box[4];
    sprite->getCustomBox(box[0], box[1], box[2], box[3]);
    // All four edges were read first so that only the one at index changes.
    box[index] = v;
    sprite->setCustomBox(box[0], box[1], box[2], box[3]);
}

}  // namespace

void PropertyX::setValue(float v) {
    SetFxPropertyPairPart(object(), &IFlashDisplayObject::getPosition,
                          &IFlashDisplayObject::setPosition, 0, v);
}

float PropertyX::getValue() {
    return GetFxPropertyPairPart(object(), &IFlashDisplayObject::getPosition, 0);
}

void PropertyY::setValue(float v) {
    SetFxPropertyPairPart(object(), &IFlashDisplayObject::getPosition,
                          &IFlashDisplayObject::setPosition, 1, v);
}

float PropertyY::getValue() {
    return GetFxPropertyPairPart(object(), &IFlashDisplayObject::getPosition, 1);
}

void PropertyRotation::setValue(float v) {
    if (IFlashDisplayObject* o = object()) {
        o->setRotation(v);
    }
}

float PropertyRotation::getValue() {
    IFlashDisplayObject* o = object();
    return o != nullptr ? o->getRotation() : 0.0f;
}

void PropertyAlpha::setValue(float v) {
    if (IFlashDisplayObject* o = object()) {
        o->setAlpha(v);
    }
}

float PropertyAlpha::getValue() {
    IFlashDisplayObject* o = object();
    return o != nullptr ? o->getAlpha() : 0.0f;
}

void PropertyColorR::setValue(float v) {
    SetFxColorChannel<&Color::red>(object(), v);
}

float PropertyColorR::getValue() {
    return GetFxColorChannel<&Color::red>(object());
}

void PropertyColorG::setValue(float v) {
    SetFxColorChannel<&Color::green>(object(), v);
}

float PropertyColorG::getValue() {
    return GetFxColorChannel<&Color::green>(object());
}

void PropertyColorB::setValue(float v) {
    SetFxColorChannel<&Color::blue>(object(), v);
}

float PropertyColorB::getValue() {
    return GetFxColorChannel<&Color::blue>(object());
}

void PropertyScaleX::setValue(float v) {
    SetFxPropertyPairPart(object(), &IFlashDisplayObject::getScale, &IFlashDisplayObject::setScale,
                          0, v);
}

float PropertyScaleX::getValue() {
    return GetFxPropertyPairPart(object(), &IFlashDisplayObject::getScale, 0);
}

void PropertyScaleY::setValue(float v) {
    SetFxPropertyPairPart(object(), &IFlashDisplayObject::getScale, &IFlashDisplayObject::setScale,
                          1, v);
}

float PropertyScaleY::getValue() {
    return GetFxPropertyPairPart(object(), &IFlashDisplayObject::getScale, 1);
}

void PropertyScale::setValue(float v) {
    IFlashDisplayObject* o = object();
    if (o == nullptr) {
        return;
    }
    float sx, sy;
    o->getScale(sx, sy);
    // With both scales zero there is no ratio to keep, so both become v.
    if (sx == 0.0f && sy == 0.0f) {
        o->setScale(v, v);
        return;
    }
    const float mean = (std::fabs(sx) + std::fabs(sy)) * 0.5f;
    // Scales by v over the mean of the absolute scales, which keeps the ratio and the signs: (2,
    // -4) has mean 3, and setting 6 gives (4, -8); a zero axis stays zero, so (0, 4) set to 6
    // gives (0, 12).
    o->setScale(sx != 0.0f ? sx / mean * v : 0.0f, sy != 0.0f ? sy / mean * v : 0.0f);
}

float PropertyScale::getValue() {
    float sx = 0.0f, sy = 0.0f;
    if (IFlashDisplayObject* o = object()) {
        o->getScale(sx, sy);
    }
    // The same mean the setter uses, so reading right after setting v gives the absolute value of
    // v; (4, -8) reads 6.
    return (std::fabs(sx) + std::fabs(sy)) * 0.5f;
}

void PropertyCustomBoxStartX::setValue(float v) {
    // On an object that is no raster sprite this edge reads 0 and writes are ignored.
    SetFxCustomBoxEdge(object(), 0, v);
}

float PropertyCustomBoxStartX::getValue() {
    return GetFxCustomBoxEdge(object(), 0);
}

void PropertyCustomBoxStartY::setValue(float v) {
    SetFxCustomBoxEdge(object(), 1, v);
}

float PropertyCustomBoxStartY::getValue() {
    return GetFxCustomBoxEdge(object(), 1);
}

void PropertyCustomBoxEndX::setValue(float v) {
    SetFxCustomBoxEdge(object(), 2, v);
}

float PropertyCustomBoxEndX::getValue() {
    return GetFxCustomBoxEdge(object(), 2);
}

void PropertyCustomBoxEndY::setValue(float v) {
    SetFxCustomBoxEdge(object(), 3, v);
}

float PropertyCustomBoxEndY::getValue() {
    return GetFxCustomBoxEdge(object(), 3);
}

}  // namespace fx

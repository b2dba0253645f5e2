// The display-object properties of the tweens.
#include "Flash/fx/FXProperties.h"

#include <cmath>
#include <cstdint>

namespace fx {

uint8_t ColorByteOf(float v) {
    const float product = v * 255.0f;
    // 2^63 is exact in float; the test also refuses a product that is not a number.
    const float limit = 9223372036854775808.0f;
    if (!(product >= -limit && product < limit)) {
        return 0;
    }
    return static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(product)) & 0xffu);
}

namespace {

// The channel Channel of the object's colour, read as byte / 255 or
// written from a value, leaving the other channels as they were.
template <uint8_t Color::*Channel>
float GetColorChannel(IFlashDisplayObject* object) {
    return object != nullptr ? static_cast<float>(object->getColor().*Channel) / 255.0f : 0.0f;
}

template <uint8_t Color::*Channel>
void SetColorChannel(IFlashDisplayObject* object, float v) {
    if (object == nullptr) {
        return;
    }
    Color color = object->getColor();
    color.*Channel = ColorByteOf(v);
    object->setColor(color);
}

}  // namespace

void PropertyX::setValue(float v) {
    if (IFlashDisplayObject* o = object()) {
        float x, y;
        o->getPosition(x, y);
        o->setPosition(v, y);
    }
}

float PropertyX::getValue() {
    float x = 0.0f, y = 0.0f;
    if (IFlashDisplayObject* o = object()) {
        o->getPosition(x, y);
    }
    return x;
}

void PropertyY::setValue(float v) {
    if (IFlashDisplayObject* o = object()) {
        float x, y;
        o->getPosition(x, y);
        o->setPosition(x, v);
    }
}

float PropertyY::getValue() {
    float x = 0.0f, y = 0.0f;
    if (IFlashDisplayObject* o = object()) {
        o->getPosition(x, y);
    }
    return y;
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
    SetColorChannel<&Color::red>(object(), v);
}

float PropertyColorR::getValue() {
    return GetColorChannel<&Color::red>(object());
}

void PropertyColorG::setValue(float v) {
    SetColorChannel<&Color::green>(object(), v);
}

float PropertyColorG::getValue() {
    return GetColorChannel<&Color::green>(object());
}

void PropertyColorB::setValue(float v) {
    SetColorChannel<&Color::blue>(object(), v);
}

float PropertyColorB::getValue() {
    return GetColorChannel<&Color::blue>(object());
}

void PropertyScaleX::setValue(float v) {
    if (IFlashDisplayObject* o = object()) {
        float sx, sy;
        o->getScale(sx, sy);
        o->setScale(v, sy);
    }
}

float PropertyScaleX::getValue() {
    float sx = 0.0f, sy = 0.0f;
    if (IFlashDisplayObject* o = object()) {
        o->getScale(sx, sy);
    }
    return sx;
}

void PropertyScaleY::setValue(float v) {
    if (IFlashDisplayObject* o = object()) {
        float sx, sy;
        o->getScale(sx, sy);
        o->setScale(sx, v);
    }
}

float PropertyScaleY::getValue() {
    float sx = 0.0f, sy = 0.0f;
    if (IFlashDisplayObject* o = object()) {
        o->getScale(sx, sy);
    }
    return sy;
}

void PropertyScale::setValue(float v) {
    IFlashDisplayObject* o = object();
    if (o == nullptr) {
        return;
    }
    float sx, sy;
    o->getScale(sx, sy);
    if (sx == 0.0f && sy == 0.0f) {
        o->setScale(v, v);
        return;
    }
    const float mean = (std::fabs(sx) + std::fabs(sy)) * 0.5f;
    o->setScale(sx != 0.0f ? sx / mean * v : 0.0f, sy != 0.0f ? sy / mean * v : 0.0f);
}

float PropertyScale::getValue() {
    float sx = 0.0f, sy = 0.0f;
    if (IFlashDisplayObject* o = object()) {
        o->getScale(sx, sy);
    }
    return (std::fabs(sx) + std::fabs(sy)) * 0.5f;
}

}  // namespace fx

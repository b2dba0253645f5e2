// fx::FlashFXPropertyCombinator: one number of one display object, which the tween
// effects read and write, and the properties themselves: position, rotation,
// alpha, the red, green and blue channels, the x, y and proportional scales, and
// the four edges of a raster sprite's custom box.
//
// A property counts its object while it lives (AddRefIfAlive / ReleaseIfAlive), so
// the object stays a root for the collector. It does not care whether the object is
// still on a stage: a tween goes on writing to an object that has left it. An
// object the collector had already declared dead when the property was made is not
// held: the property then reads 0 and writes nothing.
//
// Colours are 0 to 1 on this side and bytes on the object's: a value v becomes the
// byte of v * 255 truncated toward zero, low 8 bits kept (1 gives 255, 0.5 gives
// 127, 1.5 wraps to 126); a product that is not a number or lies beyond a 64-bit
// integer gives 0. The colour properties never touch the alpha byte.
//
// Main thread only. Depends on RefCounter, the display-object and raster-sprite
// interfaces and the
// counted holder of the combinators (HeldDisplayObject).
#pragma once

#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/fx/FXCombinators.h"
#include "RefCounter.h"

namespace fx {

class FlashFXPropertyCombinator : public virtual RefCounter {
public:
    explicit FlashFXPropertyCombinator(IFlashDisplayObject* object) : _object(object) {}

    virtual void setValue(float v) = 0;
    virtual float getValue() = 0;

protected:
    // Null when the property holds no object.
    IFlashDisplayObject* object() const { return _object.get(); }

private:
    HeldDisplayObject _object;
};

using FXPropertyPtr = boost::intrusive_ptr<FlashFXPropertyCombinator>;

// The colour byte of a value, as above.
uint8_t ColorByteOf(float v);

// x and y of the position.
class PropertyX : public FlashFXPropertyCombinator {
public:
    using FlashFXPropertyCombinator::FlashFXPropertyCombinator;
    void setValue(float v) override;
    float getValue() override;
};

class PropertyY : public FlashFXPropertyCombinator {
public:
    using FlashFXPropertyCombinator::FlashFXPropertyCombinator;
    void setValue(float v) override;
    float getValue() override;
};

// Radians.
class PropertyRotation : public FlashFXPropertyCombinator {
public:
    using FlashFXPropertyCombinator::FlashFXPropertyCombinator;
    void setValue(float v) override;
    float getValue() override;
};

// 0 to 1, kept by the object as its colour's alpha byte.
class PropertyAlpha : public FlashFXPropertyCombinator {
public:
    using FlashFXPropertyCombinator::FlashFXPropertyCombinator;
    void setValue(float v) override;
    float getValue() override;
};

// One channel of the colour, as a byte / 255.
class PropertyColorR : public FlashFXPropertyCombinator {
public:
    using FlashFXPropertyCombinator::FlashFXPropertyCombinator;
    void setValue(float v) override;
    float getValue() override;
};

class PropertyColorG : public FlashFXPropertyCombinator {
public:
    using FlashFXPropertyCombinator::FlashFXPropertyCombinator;
    void setValue(float v) override;
    float getValue() override;
};

class PropertyColorB : public FlashFXPropertyCombinator {
public:
    using FlashFXPropertyCombinator::FlashFXPropertyCombinator;
    void setValue(float v) override;
    float getValue() override;
};

class PropertyScaleX : public FlashFXPropertyCombinator {
public:
    using FlashFXPropertyCombinator::FlashFXPropertyCombinator;
    void setValue(float v) override;
    float getValue() override;
};

class PropertyScaleY : public FlashFXPropertyCombinator {
public:
    using FlashFXPropertyCombinator::FlashFXPropertyCombinator;
    void setValue(float v) override;
    float getValue() override;
};

// The mean absolute scale, (|x| + |y|) / 2. Writing v keeps the ratio and the signs
// of the two scales and makes their mean absolute value v; when both are 0, both
// become v.
class PropertyScale : public FlashFXPropertyCombinator {
public:
    using FlashFXPropertyCombinator::FlashFXPropertyCombinator;
    void setValue(float v) override;
    float getValue() override;
};

// One edge of a raster sprite's custom box (fractions of the sprite's first
// geometry): writing one edge keeps the other three. On an object that is no raster
// sprite they read 0 and write nothing.
class PropertyCustomBoxStartX : public FlashFXPropertyCombinator {
public:
    using FlashFXPropertyCombinator::FlashFXPropertyCombinator;
    void setValue(float v) override;
    float getValue() override;
};

class PropertyCustomBoxStartY : public FlashFXPropertyCombinator {
public:
    using FlashFXPropertyCombinator::FlashFXPropertyCombinator;
    void setValue(float v) override;
    float getValue() override;
};

class PropertyCustomBoxEndX : public FlashFXPropertyCombinator {
public:
    using FlashFXPropertyCombinator::FlashFXPropertyCombinator;
    void setValue(float v) override;
    float getValue() override;
};

class PropertyCustomBoxEndY : public FlashFXPropertyCombinator {
public:
    using FlashFXPropertyCombinator::FlashFXPropertyCombinator;
    void setValue(float v) override;
    float getValue() override;
};

}  // namespace fx

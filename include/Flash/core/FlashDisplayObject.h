// FlashDisplayObject<T>: the state and behaviour every display object shares, for T
// one of the display interfaces (IFlashDisplayObject, IFlashSprite, IFlashText, ...).
//
// It holds the parent link (not counted), the transform as a FlashMatrix with a
// cached decomposition into shear, scale and rotation, the colour (whose alpha byte
// is the object's alpha), the name, the visibility and hit-test flags, the update
// rate and the custom draw operation (not counted: marked), and, as its second base,
// the object's lifeline (DisplayObjectLifelinePart), and implements every
// IFlashDisplayObject operation except draw, hitTest and getBounds, which each
// concrete class supplies. Leaves (texts, raster sprites, particle effects) derive
// from it directly, containers through FlashDisplayObjectContainer<T>.
//
// The copy constructor follows the copy rules of prototypes: everything is copied
// except the parent link and the lifeline, which the copy starts without.
// Main thread only. Depends on the display interfaces, FlashDisplayTree,
// FlashMarkSweep, FlashUpdateQueue and DisplayObjectLifelines.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "Flash/core/DisplayObjectLifelines.h"
#include "Flash/core/FlashDisplayTree.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/FlashMatrix.h"
#include "Flash/core/FlashUpdateQueue.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "Utils/Color.h"

namespace FlashDisplayTree {

// An alpha in 0..1 as a byte: alpha × 255 truncated toward zero, its low 8 bits
// kept. Values no int can hold wrap the same way; NaN and infinities give 0.
inline uint8_t AlphaToByte(float alpha) {
    const float scaled = alpha * 255.0f;
    if (!std::isfinite(scaled)) {
        return 0;
    }
    double low = std::fmod(std::trunc(static_cast<double>(scaled)), 256.0);
    if (low < 0.0) {
        low += 256.0;
    }
    return static_cast<uint8_t>(low);
}

// The largest update rate either way: a thousand times real time, at which a
// 60 Hz frame is already over 16 seconds of the object's time.
constexpr float kMaxUpdateRate = 1000.0f;

// A rate given to setUpdateRate as the object keeps it: NaN and infinities leave
// the current rate, finite rates are held within ±kMaxUpdateRate, so that no
// object hands its children more than a thousand times its own step.
inline float CheckedUpdateRate(float rate, float current) {
    if (!std::isfinite(rate)) {
        return current;
    }
    return std::max(-kMaxUpdateRate, std::min(kMaxUpdateRate, rate));
}

}  // namespace FlashDisplayTree

template <class T>
class FlashDisplayObject : public T, public DisplayObjectLifelinePart {
public:
    // The flag bits.
    static constexpr uint8_t kHitTestTransparent = 0x01;
    static constexpr uint8_t kNotHitTestDispatcher = 0x02;
    static constexpr uint8_t kVisible = 0x04;
    static constexpr uint8_t kDecompositionValid = 0x10;

    FlashDisplayObject() = default;
    FlashDisplayObject(const FlashDisplayObject& source)
        : T(),
          DisplayObjectLifelinePart(),
          _parent(nullptr),
          _customDrawOperation(source._customDrawOperation),
          _matrix(source._matrix),
          _color(source._color),
          _flags(source._flags),
          _updateRate(source._updateRate),
          _shear(source._shear),
          _scaleX(source._scaleX),
          _scaleY(source._scaleY),
          _rotation(source._rotation),
          _name(source._name) {}
    FlashDisplayObject& operator=(const FlashDisplayObject&) = delete;
    // Values that refer to the object without counting it (its Lua values, links)
    // learn that it is gone when its DisplayObjectLifelinePart goes.
    virtual ~FlashDisplayObject() = default;

    // matrix := own · other's, colour := own × other's, visible := both visible.
    void applyTransform(IFlashDisplayObject* other) override {
        this->setMatrix(FlashMatrix::multiply(_matrix, other->getMatrix()));
        _color = _color * other->getColor();
        this->setVisible(other->getVisible() && getVisible());
    }

    // A leaf queues itself when it takes updates.
    void collectUpdates(FlashUpdateQueue& queue, float dt) override {
        if (this->needsUpdate()) {
            queue.append(this, dt);
        }
    }

    void setHitTestTransparent(bool transparent) override {
        setFlag(kHitTestTransparent, transparent);
    }
    bool getHitTestTransparent() const override { return (_flags & kHitTestTransparent) != 0; }
    void setHitTestDispatcher(bool dispatcher) override {
        setFlag(kNotHitTestDispatcher, !dispatcher);
    }
    bool getHitTestDispatcher() const override { return (_flags & kNotHitTestDispatcher) == 0; }
    void setVisible(bool visible) override { setFlag(kVisible, visible); }
    bool getVisible() const override { return (_flags & kVisible) != 0; }

    void setName(const std::string& name) override {
        if (&name != &_name) {
            _name = name;
        }
    }
    const std::string& getName() const override { return _name; }

    void setAlpha(float alpha) override { _color.alpha = FlashDisplayTree::AlphaToByte(alpha); }
    float getAlpha() const override { return static_cast<float>(_color.alpha) / 255.0f; }
    void setColor(const Color& color) override { _color = color; }
    const Color& getColor() const override { return _color; }

    void setPosition(float x, float y) override {
        _matrix.m[2] = x;
        _matrix.m[5] = y;
    }
    void getPosition(float& x, float& y) const override {
        x = _matrix.m[2];
        y = _matrix.m[5];
    }

    void setRotation(float rotation) override {
        validateDecomposition();
        _rotation = rotation;
        composeMatrix();
    }
    float getRotation() const override {
        validateDecomposition();
        return _rotation;
    }
    void setShear(float shear) override {
        validateDecomposition();
        _shear = shear;
        composeMatrix();
    }
    float getShear() const override {
        validateDecomposition();
        return _shear;
    }
    void setScale(float sx, float sy) override {
        validateDecomposition();
        _scaleX = sx;
        _scaleY = sy;
        composeMatrix();
    }
    void getScale(float& sx, float& sy) const override {
        validateDecomposition();
        sx = _scaleX;
        sy = _scaleY;
    }

    void setMatrix(const FlashMatrix& matrix) override {
        _matrix = matrix;
        _flags &= static_cast<uint8_t>(~kDecompositionValid);
    }
    FlashMatrix getMatrix() const override { return _matrix; }

    void localToParent(float& x, float& y) const override { _matrix.transform(x, y); }
    // A singular matrix gives non-finite values.
    void parentToLocal(float& x, float& y) const override {
        const float* m = _matrix.m;
        const float det = m[0] * m[4] - m[1] * m[3];
        const float px = x;
        const float py = y;
        x = (m[4] * px - m[1] * py + m[1] * m[5] - m[2] * m[4]) / det;
        y = (-m[3] * px + m[0] * py + m[2] * m[3] - m[0] * m[5]) / det;
    }
    void localToGlobal(float& x, float& y) const override {
        FlashDisplayTree::LocalToGlobal(this, x, y);
    }
    void globalToLocal(float& x, float& y) const override {
        FlashDisplayTree::GlobalToLocal(this, x, y);
    }
    void localToTarget(float& x, float& y, IFlashDisplayObject* target) override {
        FlashDisplayTree::LocalToTarget(this, x, y, target);
    }

    // Classes that animate override these two.
    void update(float) override {}
    bool needsUpdate() const override { return false; }

    // Moves the object's part of its parents' updatable counts along with it.
    void setParent(IFlashSprite* parent) override {
        FlashDisplayTree::MoveUpdatableCount(_parent, parent, this->needsUpdate() ? 1 : 0);
        _parent = parent;
    }
    IFlashSprite* getParent() const override { return _parent; }

    IFlashDisplayObject* getCommonAncestor(IFlashDisplayObject* other) override {
        return FlashDisplayTree::GetCommonAncestor(this, other);
    }
    IFlashDisplayObject* getRoot() override { return FlashDisplayTree::GetRoot(this); }

    // Finite and within ±kMaxUpdateRate (CheckedUpdateRate).
    void setUpdateRate(float rate) override {
        _updateRate = FlashDisplayTree::CheckedUpdateRate(rate, _updateRate);
    }
    float getUpdateRate() const override { return _updateRate; }
    void setCustomDrawOperation(IFlashCustomDrawOperation* operation) override {
        _customDrawOperation = operation;
    }

    // The parent and the custom draw operation stay alive while this object does.
    void markChildren() override {
        if (_parent != nullptr) {
            FlashMarkSweep::writeBarrier(_parent);
        }
        if (_customDrawOperation != nullptr) {
            FlashMarkSweep::writeBarrier(_customDrawOperation);
        }
    }

protected:
    IFlashCustomDrawOperation* getCustomDrawOperation() const { return _customDrawOperation; }

private:
    void setFlag(uint8_t flag, bool on) {
        if (on) {
            _flags |= flag;
        } else {
            _flags &= static_cast<uint8_t>(~flag);
        }
    }
    void validateDecomposition() const {
        if ((_flags & kDecompositionValid) == 0) {
            _matrix.decompose(_shear, _scaleX, _scaleY, _rotation);
            _flags |= kDecompositionValid;
        }
    }
    void composeMatrix() { _matrix.compose(_shear, _scaleX, _scaleY, _rotation); }

    IFlashSprite* _parent = nullptr;
    IFlashCustomDrawOperation* _customDrawOperation = nullptr;
    FlashMatrix _matrix;
    Color _color;
    // Beside the matrix and the colour: a container's draw reads all three.
    mutable uint8_t _flags = kVisible;
    float _updateRate = 1.0f;
    // The decomposition of the matrix, valid while kDecompositionValid is set.
    mutable float _shear = 0.0f;
    mutable float _scaleX = 0.0f;
    mutable float _scaleY = 0.0f;
    mutable float _rotation = 0.0f;
    std::string _name;
};

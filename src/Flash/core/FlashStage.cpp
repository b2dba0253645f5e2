/*
 * Root container that fits a design-sized stage onto the screen. Each setter for size, mode or
 * limits reruns layout, which picks the x and y scale factors, sets the container's matrix with
 * alignment offsets, updates the stage size and broadcasts a ResizeEvent. Rotation, shear, scale
 * and non-translating matrices halt; position is stored and takes effect at the next layout.
 * Adding or removing a direct child dispatches AddedToStage or RemovedFromStage to that child.
 */
#include "Flash/core/FlashStage.h"

#include <algorithm>

#include "Flash/core/FlashMarkSweep.h"
#include "Flash/events/EventManager.h"
#include "Flash/events/FlashEvent.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/events/ResizeEvent.h"
#include "Utils/Checks.h"

FlashStage::FlashStage() : UIEventManagerBase(this) {}

FlashStage::~FlashStage() {}

void FlashStage::setDesignSize(float width, float height) {
    // The screen size is reset to the design size, so this layout runs at factor 1 in every mode
    // unless the limits exclude 1.
    _designWidth = _stageWidth = _screenWidth = width;
    _designHeight = _stageHeight = _screenHeight = height;
    layout();
}

void FlashStage::setScaleMode(int32_t mode) {
    _scaleMode = mode;
    layout();
}

void FlashStage::setScaleLimits(float minimum, float maximum) {
    _minScale = minimum;
    _maxScale = maximum;
    layout();
}

void FlashStage::layout() {
    // Example: a design of 800x600 on a 1600x900 screen with limits 0.5..4 gives fx 2 and fy 1.5.
    // kShowAll uses 1.5 and a stage of about 1067x600; kNoBorder uses 2 and a stage of 800x450.
    const float fx = _screenWidth / _designWidth;
    const float fy = _screenHeight / _designHeight;
    const auto clamp = [this](float v) {
        return v < _minScale ? _minScale : (v > _maxScale ? _maxScale : v);
    };
    float sx;
    float sy;
    switch (_scaleMode) {
        case kNoScale:
            // kNoScale keeps factor 1 unless the limits exclude it, and then takes the nearer
            // limit.
            sx = _minScale > 1.0f ? _minScale : (_maxScale < 1.0f ? _maxScale : 1.0f);
            sy = sx;
            break;
        case kExactFit:
            sx = clamp(fx);
            sy = clamp(fy);
            break;
        case kNoBorder:
            sx = sy = std::max(clamp(fx), clamp(fy));
            break;
        case kShowAll:
            sx = sy = std::min(clamp(fx), clamp(fy));
            break;
        default:
            Halt("invalid scale mode");
            return;
    }
    FlashMatrix matrix;
    matrix.compose(0.0f, sx, sy, 0.0f);
    // Spare screen space is spread by the align fractions: 400 spare pixels with _alignX 0.5 shift
    // the content by 200.
    matrix.m[2] = _originX + (_screenWidth - _designWidth * sx) * _alignX;
    matrix.m[5] = _originY + (_screenHeight - _designHeight * sy) * _alignY;
    // Container::setMatrix is called directly because this class's setMatrix halts on any scale.
    Container::setMatrix(matrix);

    const float newWidth = _screenWidth / sx;
    const float newHeight = _screenHeight / sy;
    // The event carries the old stage size and then the new one, so it is built before the fields
    // change.
    ResizeEvent event(_stageWidth, _stageHeight, newWidth, newHeight);
    _stageWidth = newWidth;
    _stageHeight = newHeight;
    FlashMarkSweep::StackRoot root(static_cast<IFlashDisplayObject*>(this));
    EventManager::getInstance().broadcast(this, event, false);
}

void FlashStage::getOrigin(float& x, float& y) const {
    x = _originX;
    y = _originY;
}

void FlashStage::getStageSize(float& width, float& height) const {
    width = _stageWidth;
    height = _stageHeight;
}

void FlashStage::getDesignSize(float& width, float& height) const {
    width = _designWidth;
    height = _designHeight;
}

void FlashStage::getScaleLimits(float& minimum, float& maximum) const {
    minimum = _minScale;
    maximum = _maxScale;
}

void FlashStage::setPosition(float x, float y) {
    // Does not rerun layout.
    _originX = x;
    _originY = y;
}

void FlashStage::setRotation(float) {
    Halt("should not rotate stage - put a container inside");
}

void FlashStage::setShear(float) {
    Halt("should not shear stage - put a container inside");
}

void FlashStage::setScale(float, float) {
    Halt("should not scale stage - put a container inside");
}

void FlashStage::setMatrix(const FlashMatrix& matrix) {
    const float* m = matrix.m;
    if (m[0] != 1.0f || m[1] != 0.0f || m[3] != 0.0f || m[4] != 1.0f) {
        Halt("stage can't have transformations except position");
        return;
    }
    setPosition(m[2], m[5]);
}

IFlashDisplayObject* FlashStage::addChildAt(IFlashDisplayObject* child, int index) {
    IFlashDisplayObject* result = Container::addChildAt(child, index);
    // A refused child (null, an ancestor, a bad index) is not on the stage.
    if (child != nullptr && getChildIndex(child) >= 0) {
        // AddedToStage is dispatched after insertion, so handlers see the child in place.
        FlashMarkSweep::StackRoot root(child);
        FlashEvent event(FlashEventNames::AddedToStage, true);
        EventManager::getInstance().dispatch(child, event);
    }
    return result;
}

IFlashDisplayObject* FlashStage::removeChildAt(int index) {
    // RemovedFromStage is sent before removal, while the child is still on the stage.
    IFlashDisplayObject* child = getChildAt(index);
    if (child != nullptr) {
        FlashMarkSweep::StackRoot root(child);
        FlashEvent event(FlashEventNames::RemovedFromStage, true);
        EventManager::getInstance().dispatch(child, event);
        // The handlers may have moved the child: remove it where it is now.
        const int now = getChildIndex(child);
        return now >= 0 ? Container::removeChildAt(now) : nullptr;
    }
    return Container::removeChildAt(index);
}

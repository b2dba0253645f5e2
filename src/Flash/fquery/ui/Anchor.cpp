#include "Flash/fquery/ui/Anchor.h"

#include "Flash/core/FlashStage.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/CallHandlerWithRTCheck.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/events/ResizeEvent.h"
#include "Utils/Checks.h"

namespace fquery {
namespace ui {

const char Anchor::kStorageKey[] = "anchor";
const char Anchor::kSecondRequestWarning[] =
    ":anchor() called twice for the same IFlashDisplayObject";

namespace {

const uint32_t kAnchorHandlerSeed = NativeHandlerClassSeed("fquery::ui::Anchor");

enum AnchorHandlerOperation : uint32_t {
    kAnchorResize = 1,
};

// One axis of the anchor: the recorded edges (low, high) moved by the changes of
// the stage's low and high edge, as the anchored bits say.
void MoveAnchoredAxis(float low, float high, float dLow, float dHigh, bool lowSet, bool highSet,
                      float& newLow, float& newHigh) {
    if (lowSet && highSet) {
        newLow = low - dLow;
        newHigh = high - dHigh;
    } else if (lowSet) {
        newLow = low - dLow;
        newHigh = high - dLow;
    } else if (highSet) {
        newLow = low - dHigh;
        newHigh = high - dHigh;
    } else {
        newLow = low;
        newHigh = high;
    }
}

// The scale that takes the recorded size to the new one; a recorded size of 0 has
// nothing to scale and keeps 1.
float AnchoredScale(float newSize, float size) {
    return size != 0.0f ? newSize / size : 1.0f;
}

}  // namespace

void Anchor::initialise(IFlashDisplayObject* object) {
    _object = object;
    FlashStage* stage = findStage();
    if (stage == nullptr) {
        return;
    }
    stage->getOrigin(_originX, _originY);
    stage->getStageSize(_stageWidth, _stageHeight);
    // The bounds in the space the position is set in, so that the object keeps its
    // place where no edge moves it.
    _object->getBounds(_left, _top, _right, _bottom, _object->getParent());
    BindHandler(object, FlashEventNames::Resize,
                MakeNativeHandler(this, &Anchor::onResize, kAnchorHandlerSeed, kAnchorResize));
}

FlashStage* Anchor::findStage() const {
    FlashStage* stage = dynamic_cast<FlashStage*>(_object->getRoot());
    if (stage == nullptr) {
        Halt("display object must be put into the stage");
    }
    return stage;
}

void Anchor::onResize(ResizeEvent&) {
    const FlashStage* stage = findStage();
    if (stage == nullptr || stage->getScaleMode() != FlashStage::kNoScale) {
        return;
    }
    float originX = 0.0f;
    float originY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    stage->getOrigin(originX, originY);
    stage->getStageSize(width, height);
    // The negated changes of the stage's edges since creation.
    const float dLeft = _originX - originX;
    const float dRight = _stageWidth + dLeft - width;
    const float dTop = _originY - originY;
    const float dBottom = _stageHeight + dTop - height;

    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    MoveAnchoredAxis(_left, _right, dLeft, dRight, (_edges & kLeft) != 0, (_edges & kRight) != 0,
                     left, right);
    MoveAnchoredAxis(_top, _bottom, dTop, dBottom, (_edges & kTop) != 0, (_edges & kBottom) != 0,
                     top, bottom);
    _object->setPosition(left, top);
    _object->setScale(AnchoredScale(right - left, _right - _left),
                      AnchoredScale(bottom - top, _bottom - _top));
}

FQuerySelector& CreateAnchors(FQuerySelector& selection, int32_t edges) {
    return CreateBehaviours<Anchor>(selection, Anchor::kStorageKey, Anchor::kSecondRequestWarning,
                                    [edges](Anchor& anchor, IFlashDisplayObject* object) {
                                        anchor.initialise(object);
                                        anchor.setEdges(edges);
                                    });
}

}  // namespace ui
}  // namespace fquery

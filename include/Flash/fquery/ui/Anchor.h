// fquery::ui::Anchor: keeps a display object attached to chosen edges of the stage
// area when a stage in "noScale" mode is resized.
//
// At creation the anchor records the stage's origin and size and the object's
// bounds in its parent's space. At every "resize" it moves each recorded edge of
// the object with the stage edge it is anchored to (edges: 1 left, 2 top, 4 right,
// 8 bottom; other bits are ignored): anchored to both edges of an axis the object
// stretches, to one it moves with that edge, to none it keeps its recorded place.
// The object is then placed at the new top-left corner and scaled to the new
// size; its own origin is taken to be its top-left corner. An axis whose recorded
// size is 0 keeps scale 1 and only moves. Other scale modes change nothing.
// All in single precision.
//
// An object that is not in a stage's display list at creation or at a resize is
// reported ("display object must be put into the stage") and left alone.
// Main thread only. Depends on UIElement, FlashStage and ResizeEvent.
#pragma once

#include <cstdint>

#include "Flash/fquery/ui/UIElement.h"

class FlashStage;
class ResizeEvent;

namespace fquery {
namespace ui {

class Anchor : public UIElement {
public:
    static const char kStorageKey[];
    static const char kSecondRequestWarning[];

    enum Edge : int32_t { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };

    Anchor() = default;
    Anchor(const Anchor&) = delete;
    Anchor& operator=(const Anchor&) = delete;

    // Records the stage and the object's bounds and binds "resize"; off a stage it
    // reports and binds nothing.
    void initialise(IFlashDisplayObject* object);
    void setEdges(int32_t edges) { _edges = edges; }
    int32_t getEdges() const { return _edges; }

    void onResize(ResizeEvent& event);

private:
    // The stage whose display list holds the object, or null (reported).
    FlashStage* findStage() const;

    IFlashDisplayObject* _object = nullptr;
    int32_t _edges = 0;
    float _originX = 0.0f;
    float _originY = 0.0f;
    float _stageWidth = 0.0f;
    float _stageHeight = 0.0f;
    float _left = 0.0f;
    float _top = 0.0f;
    float _right = 0.0f;
    float _bottom = 0.0f;
};

// Equips every selected object with an Anchor on the edges (storage key "anchor");
// an object that has one already keeps it and the warning is logged. Returns the
// selection.
FQuerySelector& CreateAnchors(FQuerySelector& selection, int32_t edges);

}  // namespace ui
}  // namespace fquery

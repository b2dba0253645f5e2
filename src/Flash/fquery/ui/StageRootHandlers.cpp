#include "Flash/fquery/ui/StageRootHandlers.h"

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/fquery/ui/UIElement.h"

namespace fquery {
namespace ui {

void StageRootHandlers::bind(IFlashDisplayObject* object) {
    IFlashDisplayObject* root = object->getRoot();
    // Pressed again from another root while still held there (the object moved):
    // the old root lets go, so no handler outlives the control on a root it forgot.
    IFlashDisplayObject* previous = _root.get();
    if (previous != nullptr && previous != root) {
        unbind();
    }
    _root.reset(root);
    BindHandler(root, FlashEventNames::TouchEnd, _onTouchEnd);
    BindHandler(root, FlashEventNames::TouchCancel, _onTouchCancel);
}

void StageRootHandlers::unbind() {
    if (IFlashDisplayObject* root = _root.get()) {
        UnbindHandler(root, FlashEventNames::TouchEnd, _onTouchEnd);
        UnbindHandler(root, FlashEventNames::TouchCancel, _onTouchCancel);
    }
    _root.reset();
}

}  // namespace ui
}  // namespace fquery

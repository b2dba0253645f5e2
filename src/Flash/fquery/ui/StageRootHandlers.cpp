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
    if (_root != nullptr && _root != root) {
        unbind();
    }
    _root = root;
    BindHandler(_root, FlashEventNames::TouchEnd, _onTouchEnd);
    BindHandler(_root, FlashEventNames::TouchCancel, _onTouchCancel);
}

void StageRootHandlers::unbind() {
    UnbindHandler(_root, FlashEventNames::TouchEnd, _onTouchEnd);
    UnbindHandler(_root, FlashEventNames::TouchCancel, _onTouchCancel);
    _root = nullptr;
}

}  // namespace ui
}  // namespace fquery

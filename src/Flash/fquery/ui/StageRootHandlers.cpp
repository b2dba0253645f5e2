#include "Flash/fquery/ui/StageRootHandlers.h"

#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/events/FlashEventNames.h"
#include "Flash/fquery/ui/UIElement.h"

namespace fquery {
namespace ui {

void StageRootHandlers::bind(IFlashDisplayObject* object) {
    _root = object->getRoot();
    BindHandler(_root, FlashEventNames::TouchEnd, _onTouchEnd);
    BindHandler(_root, FlashEventNames::TouchCancel, _onTouchCancel);
}

void StageRootHandlers::unbind() {
    UnbindHandler(_root, FlashEventNames::TouchEnd, _onTouchEnd);
    UnbindHandler(_root, FlashEventNames::TouchCancel, _onTouchCancel);
}

}  // namespace ui
}  // namespace fquery

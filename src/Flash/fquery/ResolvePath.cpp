/*
 * Resolves a dot-separated chain of child names from a display object, one sprite level per name;
 * a non-sprite or a missing child yields null.
 */
#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/fquery/fquery.h"

namespace fquery {

IFlashDisplayObject* resolvePath(IFlashDisplayObject* object, const std::string& path) {
    std::string::size_type start = 0;
    while (object != nullptr) {
        const std::string::size_type dot = path.find('.', start);
        const std::string::size_type end = dot == std::string::npos ? path.size() : dot;
        IFlashSprite* sprite = object->asSprite();
        object =
            sprite != nullptr ? sprite->getChildByName(path.substr(start, end - start)) : nullptr;
        // For "a.b", the first pass takes child "a", the second takes "b" and stops here.
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    return object;
}

}  // namespace fquery

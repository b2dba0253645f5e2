// SceneGraph::ContentProvider: a reader of one model file format. Load builds the
// model's tree with its meshes, materials and animations.
// Depends on RefCounter and the model node.
#pragma once

#include <string>

#include "RefCounter.h"
#include "SceneGraph/ModelNode.h"

namespace SceneGraph {

class ContentProvider : public RefCounter {
public:
    typedef boost::intrusive_ptr<ContentProvider> HardPtr;

    ~ContentProvider() override = default;

    // A new model read from the file at path (used as given), or null when the
    // file gives none; failures are reported by the reader. The model is not yet
    // referenced: the caller takes the first reference.
    virtual ModelNode* Load(const std::string& path) = 0;
};

}  // namespace SceneGraph

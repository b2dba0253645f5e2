// ModelAnimationLoader: the loader of Render::ModelAnimation. The model file is read
// when the resource is made, so the decoding step has nothing to do; the finishing
// step prepares every mesh of the model (lazy data read, buffers uploaded) on the
// main thread, and unloading releases them. Depends on ResourceLoader and the
// model-animation resource.
#pragma once

#include "Core/ResourceLoader.h"

class ModelAnimationLoader : public ResourceLoader {
public:
    void LoadData(Resource* resource) override;
    void FinishLoad(Resource* resource) override;
    void UnloadData(Resource* resource) override;
};

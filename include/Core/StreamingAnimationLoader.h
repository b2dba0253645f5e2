// StreamingAnimationLoader: the loader of Render::StreamingAnimation. Its decoding
// step opens the animation's data provider (on a worker thread in the background
// load modes), its finishing step has nothing to do, and unloading closes the
// provider. Depends on ResourceLoader and the streaming animation.
#pragma once

#include "Core/ResourceLoader.h"

class StreamingAnimationLoader : public ResourceLoader {
public:
    void LoadData(Resource* resource) override;
    void FinishLoad(Resource* resource) override;
    void UnloadData(Resource* resource) override;
};

// TextureLoader: decodes a texture's image (on a worker thread in the background
// load modes), uploads it on the main thread and releases the GPU texture on unload.
// Depends on ResourceLoader.
#pragma once

#include "Core/ResourceLoader.h"

// Loader of Render::Texture and its partial and combined kinds.
class TextureLoader : public ResourceLoader {
public:
    void LoadData(Resource* resource) override;
    void FinishLoad(Resource* resource) override;
    void UnloadData(Resource* resource) override;
};

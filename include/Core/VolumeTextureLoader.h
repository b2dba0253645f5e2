// Loader of Render::VolumeTexture: uploads and releases through the device in the
// main-thread steps.
// Depends on ResourceLoader.
#pragma once

#include "Core/ResourceLoader.h"

class VolumeTextureLoader : public ResourceLoader {
public:
    void LoadData(Resource* resource) override;
    void FinishLoad(Resource* resource) override;
    void UnloadData(Resource* resource) override;
};

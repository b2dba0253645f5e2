// Loader of Render::CubeTexture: the device reads the face images and builds the
// cube map in the finishing step, on the main thread.
// Depends on ResourceLoader.
#pragma once

#include "Core/ResourceLoader.h"

class CubeTextureLoader : public ResourceLoader {
public:
    void LoadData(Resource* resource) override;
    void FinishLoad(Resource* resource) override;
    void UnloadData(Resource* resource) override;
};

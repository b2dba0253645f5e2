// Loading a cube texture: nothing to decode; the device does the work on upload.
#include "Core/CubeTextureLoader.h"

#include "Render/CubeTexture.h"
#include "Utils/Checks.h"

namespace {

Render::CubeTexture* AsCube(Resource* resource) {
    Render::CubeTexture* texture = dynamic_cast<Render::CubeTexture*>(resource);
    Assert(texture != NULL);
    return texture;
}

}  // namespace

void CubeTextureLoader::LoadData(Resource* resource) {
    AsCube(resource);
}

void CubeTextureLoader::FinishLoad(Resource* resource) {
    if (Render::CubeTexture* texture = AsCube(resource)) {
        texture->Upload();
    }
}

void CubeTextureLoader::UnloadData(Resource* resource) {
    if (Render::CubeTexture* texture = AsCube(resource)) {
        texture->Release();
    }
}

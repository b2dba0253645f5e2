// Loading a volume texture: nothing to decode; the device does the work on upload.
#include "Core/VolumeTextureLoader.h"

#include "Render/VolumeTexture.h"
#include "Utils/Checks.h"

namespace {

Render::VolumeTexture* AsVolume(Resource* resource) {
    Render::VolumeTexture* texture = dynamic_cast<Render::VolumeTexture*>(resource);
    Assert(texture != NULL);
    return texture;
}

}  // namespace

void VolumeTextureLoader::LoadData(Resource* resource) {
    AsVolume(resource);
}

void VolumeTextureLoader::FinishLoad(Resource* resource) {
    if (Render::VolumeTexture* texture = AsVolume(resource)) {
        texture->Upload();
    }
}

void VolumeTextureLoader::UnloadData(Resource* resource) {
    if (Render::VolumeTexture* texture = AsVolume(resource)) {
        texture->Release();
    }
}

// Loading a texture: decode its image (or make its blank image), upload it, and
// release the GPU texture on unload.
#include "Core/TextureLoader.h"

#include "Render/Texture.h"
#include "Utils/Checks.h"

namespace {

Render::Texture* AsTexture(Resource* resource) {
    Render::Texture* texture = dynamic_cast<Render::Texture*>(resource);
    Assert(texture != NULL);
    return texture;
}

}  // namespace

void TextureLoader::LoadData(Resource* resource) {
    Render::Texture* texture = AsTexture(resource);
    if (texture == nullptr || texture->GetKind() == Render::BindableKind::PartialTexture ||
        texture->image.data) {
        return;
    }
    if (!texture->path.empty()) {
        texture->LoadImage(texture->path);
        return;
    }
    // A blank texture whose data was released comes back zero-filled.
    Render::Image& image = texture->image;
    image.data = Render::Image::Allocate(image.PixelBytes(), true);
}

void TextureLoader::FinishLoad(Resource* resource) {
    Render::Texture* texture = AsTexture(resource);
    if (texture == nullptr || texture->GetKind() == Render::BindableKind::PartialTexture) {
        return;
    }
    texture->Upload(texture->ReleasesImageAfterUpload());
}

void TextureLoader::UnloadData(Resource* resource) {
    Render::Texture* texture = AsTexture(resource);
    if (texture == nullptr) {
        return;
    }
    texture->DestroyGpuTexture();
}

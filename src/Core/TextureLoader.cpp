// Loading a texture: decode its image (or make its blank image) apart from it, hand
// it over and upload it, and release the GPU texture on unload.
#include "Core/TextureLoader.h"

#include <utility>

#include "Render/Texture.h"
#include "Utils/Checks.h"

namespace {

Render::Texture* AsTexture(Resource* resource) {
    Render::Texture* texture = dynamic_cast<Render::Texture*>(resource);
    Assert(texture != NULL);
    return texture;
}

}  // namespace

TextureLoader::TextureLoader() = default;

TextureLoader::~TextureLoader() = default;

void TextureLoader::LoadData(Resource* resource) {
    _decoded.reset();
    Render::Texture* texture = AsTexture(resource);
    if (texture == nullptr || texture->GetKind() == Render::BindableKind::PartialTexture ||
        texture->image.data) {
        return;
    }
    // A blank texture whose data was released comes back zero-filled.
    _decoded = texture->path.empty() ? texture->MakeBlankImage()
                                     : texture->DecodeImage(texture->path, true);
}

void TextureLoader::FinishLoad(Resource* resource) {
    Render::Texture* texture = AsTexture(resource);
    if (texture == nullptr || texture->GetKind() == Render::BindableKind::PartialTexture) {
        return;
    }
    texture->TakeDecodedImage(std::move(_decoded));
    texture->Upload(texture->ReleasesImageAfterUpload());
}

void TextureLoader::OnLoadDropped() {
    _decoded.reset();
}

void TextureLoader::UnloadData(Resource* resource) {
    Render::Texture* texture = AsTexture(resource);
    if (texture == nullptr) {
        return;
    }
    texture->DestroyGpuTexture();
}

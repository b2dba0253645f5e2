// The resource factory: texture creation for image paths.
#include "Core/ResourceFactory.h"

#include "File/Path.h"
#include "Render/CombinedTexture.h"
#include "Render/ImageInfoTable.h"
#include "Render/ImageLoader.h"
#include "Render/Texture.h"

namespace {
ResourceFactory g_defaultFactory;

// Whether an image exists under the name: by the image information table once it
// has been read, else by the files the image loader would find.
bool ImageExists(const std::string& name) {
    if (Render::ImageInfoTable::IsLoaded()) {
        return Render::ImageInfoTable::Lookup(name, 0);
    }
    std::string file = name;
    std::string alphaFile;
    return Render::ImageLoader::SelectImageType(file, alphaFile) != Render::IT_NONE;
}
}  // namespace

ResourceFactory* resourceFactory = &g_defaultFactory;

Render::Texture* ResourceFactory::CreateTexture(const std::string& path) {
    const std::string companion = Path::RemoveExtension(path) + "_pc";
    Render::Texture* texture = nullptr;
    if (ImageExists(companion)) {
        Render::CombinedTexture* combined = new Render::CombinedTexture();
        combined->companionPath = companion;
        texture = combined;
    } else {
        texture = new Render::Texture();
    }
    texture->path = path;
    return texture;
}

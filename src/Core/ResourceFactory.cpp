// The resource factory: texture creation for image paths.
#include "Core/ResourceFactory.h"

#include "Render/Texture.h"

namespace {
ResourceFactory g_defaultFactory;
}

ResourceFactory* resourceFactory = &g_defaultFactory;

Render::Texture* ResourceFactory::CreateTexture(const std::string& path) {
    Render::Texture* texture = new Render::Texture();
    texture->path = path;
    return texture;
}

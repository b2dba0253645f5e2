/*
 * Gives materials their default colours, copies them, and attaches a texture by name. A name the
 * resource manager already knows reuses that texture. Otherwise the resource factory creates it,
 * and it is registered under the name with leading dots and slashes stripped.
 */
#include "SceneGraph/Material.h"

#include "Core/ResourceFactory.h"
#include "Core/ResourceManager.h"

namespace SceneGraph {

// By default the ambient colour is a dim grey of 0.2, diffuse is white, and specular and emissive
// are black. Every colour has alpha 1.
Material::Material()
    : _ambient(0.2f, 0.2f, 0.2f, 1.0f),
      _diffuse(1.0f, 1.0f, 1.0f, 1.0f),
      _specular(0.0f, 0.0f, 0.0f, 1.0f),
      _emissive(0.0f, 0.0f, 0.0f, 1.0f) {}

Material::HardPtr Material::Clone() const {
    HardPtr copy(new Material());
    copy->_ambient = _ambient;
    copy->_diffuse = _diffuse;
    copy->_specular = _specular;
    copy->_emissive = _emissive;
    copy->_power = _power;
    copy->_texture = _texture;
    copy->_bindable = _bindable;
    return copy;
}

void SetMaterialTextureByName(Material& material, const std::string& textureName) {
    // An empty name leaves any texture the material already has in place.
    if (textureName.empty()) {
        return;
    }
    ResourceManager& resources = ResourceManager::Instance();
    Render::Texture::HardPtr texture(resources.Find<Render::Texture>(textureName));
    // A failed creation returns without touching the material.
    if (!texture) {
        texture = resourceFactory->CreateTexture(textureName);
        if (!texture) {
            return;
        }
        // For example, "./tex/a.png" starts at position 2, giving "tex/a.png". A name made only of
        // dots and slashes gives an empty ID.
        const size_t start = textureName.find_first_not_of("./\\");
        texture->textureID = start == std::string::npos ? std::string() : textureName.substr(start);
        resources.Add<Render::Texture>(texture.get());
        // A name written with a leading "./" finds nothing the second time and its
        // registration is refused: take the texture registered under the short name.
        Render::Texture* registered = resources.Find<Render::Texture>(texture->textureID);
        if (registered != nullptr && registered != texture.get()) {
            texture = registered;
        }
    }
    // Repeat addressing is set on every call, also on a texture that was already registered.
    texture->SetAddressMode(Render::TextureAddress::Repeat);
    material.SetTexture(texture);
}

}  // namespace SceneGraph

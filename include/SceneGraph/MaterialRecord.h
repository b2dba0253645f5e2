// SceneGraph::MaterialRecord: a material as a model file stores it, and the one
// way both model readers turn it into a SceneGraph::Material.
//
// Model files have no ambient colour of their own: the diffuse colour gives both
// the ambient and the diffuse one. Specular and emissive colours are stored
// without alpha and get alpha 1. A part the file does not give (an XML material
// may leave any of them out) keeps the material's default; the power is set only
// with the specular colour. The texture is found or made by its name as
// SetMaterialTextureByName does; an empty name gives no texture.
// Depends on the material.
#pragma once

#include <optional>
#include <string>

#include "SceneGraph/Material.h"

namespace SceneGraph {

struct MaterialRecord {
    struct Rgb {
        float r = 0.0f, g = 0.0f, b = 0.0f;
    };
    struct Specular {
        Rgb color;
        float power = 0.0f;
    };

    std::string textureName;
    std::optional<MaterialColor> diffuse;
    std::optional<Specular> specular;
    std::optional<Rgb> emissive;
};

// A new material with the defaults, changed by what the record gives.
Material::HardPtr MakeMaterial(const MaterialRecord& record);

}  // namespace SceneGraph

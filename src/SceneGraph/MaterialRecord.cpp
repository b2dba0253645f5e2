/*
 * Builds a material from a record whose parts are each optional. The diffuse colour is used as
 * both ambient and diffuse. Specular and emissive colours get alpha 1. An absent part keeps the
 * Material default.
 */
#include "SceneGraph/MaterialRecord.h"

namespace SceneGraph {

Material::HardPtr MakeMaterial(const MaterialRecord& record) {
    Material::HardPtr material(new Material());
    if (record.diffuse) {
        material->SetAmbient(*record.diffuse);
        material->SetDiffuse(*record.diffuse);
    }
    if (record.specular) {
        const MaterialRecord::Rgb& c = record.specular->color;
        material->SetSpecular(MaterialColor(c.r, c.g, c.b, 1.0f));
        material->SetPower(record.specular->power);
    }
    if (record.emissive) {
        const MaterialRecord::Rgb& c = *record.emissive;
        material->SetEmissive(MaterialColor(c.r, c.g, c.b, 1.0f));
    }
    // An empty texture name leaves the material untextured.
    SetMaterialTextureByName(*material, record.textureName);
    return material;
}

}  // namespace SceneGraph

// SceneGraph::Material: how a mesh is coloured and textured: four colours, a
// specular power, an optional texture and an optional object that native code
// binds in place of the texture. The render device applies it
// (Render::RenderDeviceInterface::ApplyMaterial); every copy of a mesh holds a
// copy of its material, sharing the texture.
// Depends on RefCounter and the texture.
#pragma once

#include <string>

#include "RefCounter.h"
#include "Render/Bindable.h"
#include "Render/Texture.h"

namespace SceneGraph {

// Four floats, each nominally 0..1.
struct MaterialColor {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
    MaterialColor() = default;
    MaterialColor(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
};

class Material : public RefCounter {
public:
    typedef boost::intrusive_ptr<Material> HardPtr;

    Material();
    ~Material() override = default;

    // A new material with the same colours, power, texture and bindable.
    virtual HardPtr Clone() const;

    void SetAmbient(const MaterialColor& c) { _ambient = c; }
    void SetDiffuse(const MaterialColor& c) { _diffuse = c; }
    void SetSpecular(const MaterialColor& c) { _specular = c; }
    void SetEmissive(const MaterialColor& c) { _emissive = c; }
    void SetPower(float power) { _power = power; }
    const MaterialColor& GetAmbient() const { return _ambient; }
    const MaterialColor& GetDiffuse() const { return _diffuse; }
    const MaterialColor& GetSpecular() const { return _specular; }
    const MaterialColor& GetEmissive() const { return _emissive; }
    float GetPower() const { return _power; }

    Render::Texture::HardPtr GetTexture() const { return _texture; }
    void SetTexture(const Render::Texture::HardPtr& texture) { _texture = texture; }
    // Bound instead of the texture when set.
    boost::intrusive_ptr<Render::Bindable> GetBindable() const { return _bindable; }
    void SetBindable(const boost::intrusive_ptr<Render::Bindable>& bindable) {
        _bindable = bindable;
    }

private:
    MaterialColor _ambient;
    MaterialColor _diffuse;
    MaterialColor _specular;
    MaterialColor _emissive;
    float _power = 0.0f;
    Render::Texture::HardPtr _texture;
    boost::intrusive_ptr<Render::Bindable> _bindable;
};

// Gives the material the texture a model file names: the registered texture of
// that name, else a new one from the resource factory, registered under the name
// without its leading '.', '/' and '\'. The texture is set to repeat its
// coordinates. An empty name leaves the material without a texture.
void SetMaterialTextureByName(Material& material, const std::string& textureName);

}  // namespace SceneGraph

// Render::VolumeTexture: a 3D texture that resource descriptions can declare and
// the resource manager can hold. The render device of this engine does not
// implement volume textures: uploading, binding and releasing one halt there.
// Depends on Resource, Bindable, the render device and the XML reader.
#pragma once

#include <string>

#include "Core/Resource.h"
#include "Render/Bindable.h"
#include "Utils/Xml.h"

namespace Render {

class VolumeTexture : public Resource, public Bindable {
public:
    VolumeTexture();
    ~VolumeTexture() override = default;

    // A volume texture from a "texture3D" element; null for a null element.
    static VolumeTexture* CreateFromXml(Xml::Element* element);

    const std::string& GetName() const override { return _id; }
    int GetMemoryInUse() const override;
    void OnLoadRequested(ResourceLoadManager&) override {}
    void OnUnloadRequested(ResourceLoadManager&) override {}
    virtual void Upload();
    virtual void Release();

    bool IsEmpty() const override { return _tex == 0 || !uploaded; }
    void Bind(int channel = 0, int drawFlags = 0) override;
    unsigned GetHandle() const override { return _tex; }
    int GetKind() const override { return BindableKind::VolumeTexture; }

    const std::string& GetPath() const { return _path; }

    bool uploaded = false;
    unsigned _tex = 0;

private:
    std::string _id;
    std::string _path;
};

}  // namespace Render

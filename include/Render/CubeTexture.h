// Render::CubeTexture: a cube map of six face images, named one by one ("faces"
// mode) or derived from one base path (the base name followed by "_x_pos",
// "_x_neg", "_y_pos", "_y_neg", "_z_pos", "_z_neg"). It keeps no image: the render
// device reads the faces and builds the GL cube map when the resource finishes
// loading, on the main thread.
// Depends on Resource, Bindable, the render device and the XML reader.
#pragma once

#include <cstdint>
#include <string>

#include "Core/Resource.h"
#include "Render/Bindable.h"
#include "Utils/Xml.h"

namespace Render {

class CubeTexture : public Resource, public Bindable {
public:
    // Face indices, in the order the device uploads them.
    enum Face { NegX = 0, NegY = 1, NegZ = 2, PosX = 3, PosY = 4, PosZ = 5, FaceCount = 6 };

    CubeTexture();
    ~CubeTexture() override;

    // A cube texture from a "textureCube" element; null when its path is empty.
    static CubeTexture* CreateFromXml(Xml::Element* element);

    const std::string& GetName() const override { return _id; }
    int GetMemoryInUse() const override;
    void OnLoadRequested(ResourceLoadManager&) override {}
    void OnUnloadRequested(ResourceLoadManager&) override {}
    virtual void Upload();
    virtual void Release();

    bool IsEmpty() const override { return _tex == 0 || !wasUploaded; }
    void Bind(int channel = 0, int drawFlags = 0) override;
    unsigned GetHandle() const override { return _tex; }
    int GetKind() const override { return BindableKind::CubeTexture; }

    void SetName(const std::string& id) { _id = id; }
    bool HasFaces() const { return _facesMode; }
    // In base-path mode face 0 holds the base path.
    const std::string& GetFacePath(int face) const { return _faces[face]; }
    void SetBasePath(const std::string& path);
    void SetFacePath(int face, const std::string& path);

    bool wasUploaded = false;
    unsigned _tex = 0;
    // Changed only by the destructor, to 255: the device then deletes the GL name.
    uint8_t pixelType = 0;

private:
    std::string _id;
    bool _facesMode = false;
    std::string _faces[FaceCount];
};

}  // namespace Render

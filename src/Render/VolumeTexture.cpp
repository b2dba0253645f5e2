// Volume textures: the "texture3D" element and the device calls.
#include "Render/VolumeTexture.h"

#include "Core/VolumeTextureLoader.h"
#include "File/Path.h"
#include "Render/RenderDeviceInterface.h"
#include "Utils/Checks.h"

namespace Render {

VolumeTexture::VolumeTexture() {
    // Each volume texture gets its own loader.
    _loader = new VolumeTextureLoader();
}

VolumeTexture* VolumeTexture::CreateFromXml(Xml::Element* element) {
    if (element == nullptr) {
        // A missing element asserts and yields no volume texture.
        Assert(false);
        return nullptr;
    }
    VolumeTexture* volume = new VolumeTexture();
    volume->_id = Xml::GetStringAttributeOr(element, "id", "");
    const Xml::Element* parent = element->parent();
    std::string basePath;
    // Only an element parent supplies basePath.
    if (parent != nullptr && parent->type() == rapidxml::node_element) {
        basePath = Xml::GetStringAttributeOr(parent, "basePath", "");
    }
    // The base path is put in front as it stands, without a separator.
    volume->_path = basePath + Xml::GetStringAttributeOr(element, "path", "");
    Path::Validate(volume->_path, "");
    // Only the exact value "NEAREST" selects nearest filtering; anything else, including a missing
    // attribute, gives linear filtering.
    volume->SetFilter(Xml::GetStringAttributeOr(element, "filter", "") == "NEAREST"
                          ? TextureFilter::Nearest
                          : TextureFilter::Linear);
    return volume;
}

int VolumeTexture::GetMemoryInUse() const {
    // An empty volume texture reports 0 bytes.
    if (!IsEmpty()) {
        Halt("Not implemented");
    }
    return 0;
}

void VolumeTexture::Upload() {
    // Upload, release and binding are all done by the device, which receives this object.
    device->UploadVolumeTexture(this);
}

void VolumeTexture::Release() {
    device->ReleaseVolumeTexture(this);
}

void VolumeTexture::Bind(int channel, int drawFlags) {
    device->BindVolumeTexture(this, channel, drawFlags);
}

}  // namespace Render

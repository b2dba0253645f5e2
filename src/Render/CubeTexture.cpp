// Cube textures: the "textureCube" element and the device calls.
#include "Render/CubeTexture.h"

#include "Core/CubeTextureLoader.h"
#include "Core/Log.h"
#include "File/Path.h"
#include "Render/RenderDeviceInterface.h"
#include "Utils/Checks.h"

namespace Render {

namespace {

// The position of each name is the face index used by _faces and SetFacePath.
const char* const kFaceNames[CubeTexture::FaceCount] = {"neg_x", "neg_y", "neg_z",
                                                        "pos_x", "pos_y", "pos_z"};

// Returns the parent's "basePath" only when the parent is an element node; otherwise it returns an
// empty string, and face paths are combined with that.
std::string SectionBasePath(const Xml::Element* element) {
    const Xml::Element* parent = element->parent();
    if (parent == nullptr || parent->type() != rapidxml::node_element) {
        return std::string();
    }
    return Xml::GetStringAttributeOr(parent, "basePath", "");
}

}  // namespace

CubeTexture::CubeTexture() {
    _loader = new CubeTextureLoader();
}

// The device resource is released when the texture is destroyed, as well as by Release.
CubeTexture::~CubeTexture() {
    pixelType = 255;
    device->ReleaseCubeTexture(this);
}

// Reads one of two forms: a "path" attribute stored as a single base path, or, without "path", a
// "faces" child whose attribute names come from kFaceNames. A null element or an empty combined
// path gives null; otherwise the caller receives a new object.
CubeTexture* CubeTexture::CreateFromXml(Xml::Element* element) {
    if (element == nullptr) {
        Assert(false);
        return nullptr;
    }
    const std::string basePath = SectionBasePath(element);
    CubeTexture* cube = new CubeTexture();
    cube->_id = Xml::GetStringAttributeOr(element, "id", "");
    std::string path;
    if (Xml::TryGetAttribute(element, "path", path)) {
        const std::string fullPath = Path::Combine(basePath, path);
        // An empty combined path fails the assertion, and the half-built cube is deleted before
        // returning null.
        if (fullPath.empty()) {
            Assert(false);
            delete cube;
            return nullptr;
        }
        Path::Validate(fullPath, "");
        cube->SetBasePath(fullPath);
    } else if (const Xml::Element* faces = element->first_node("faces")) {
        cube->_facesMode = true;
        for (auto* attribute = faces->first_attribute(); attribute != nullptr;
             attribute = attribute->next_attribute()) {
            const std::string name(attribute->name(), attribute->name_size());
            // Compares against all six names; an unknown name is logged and skipped, and a
            // repeated name lets the later value overwrite the earlier one.
            int index = -1;
            for (int i = 0; i < FaceCount; ++i) {
                if (name == kFaceNames[i]) {
                    index = i;
                }
            }
            if (index < 0) {
                WriteError("Invalid face '" + name + "' for texture '" + cube->_id + "'");
                continue;
            }
            const std::string facePath =
                Path::Combine(basePath, std::string(attribute->value(), attribute->value_size()));
            Path::Validate(facePath, "");
            cube->_faces[index] = facePath;
        }
    }
    // Only the exact string "NEAREST" selects nearest filtering; an absent attribute or any other
    // value gives linear filtering.
    cube->SetFilter(Xml::GetStringAttributeOr(element, "filter", "") == "NEAREST"
                        ? TextureFilter::Nearest
                        : TextureFilter::Linear);
    return cube;
}

// Leaves faces mode and clears all faces, so only slot 0 holds a path and no earlier face path
// survives.
void CubeTexture::SetBasePath(const std::string& path) {
    _facesMode = false;
    for (std::string& face : _faces) {
        face.clear();
    }
    _faces[0] = path;
}

// An index outside 0..FaceCount-1 fails the assertion and changes nothing, faces mode included.
void CubeTexture::SetFacePath(int face, const std::string& path) {
    if (face < 0 || face >= FaceCount) {
        Assert(face >= 0 && face < FaceCount);
        return;
    }
    _facesMode = true;
    _faces[face] = path;
}

// Only an empty texture reports usage, which is 0; any other texture halts.
int CubeTexture::GetMemoryInUse() const {
    if (!IsEmpty()) {
        Halt("Not implemented");
    }
    return 0;
}

// Upload, Release and Bind pass this object to the device, which does the work.
void CubeTexture::Upload() {
    device->UploadCubeTexture(this);
}

void CubeTexture::Release() {
    device->ReleaseCubeTexture(this);
}

void CubeTexture::Bind(int channel, int drawFlags) {
    device->BindCubeTexture(this, channel, drawFlags);
}

}  // namespace Render

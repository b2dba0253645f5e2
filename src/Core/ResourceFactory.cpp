// The resource factory: resource description files, texture creation for image
// paths and the texture memory queries.
#include "Core/ResourceFactory.h"

#include <exception>
#include <set>
#include <vector>

#include "Core/ApplicationServices.h"
#include "Core/Log.h"
#include "Core/ResourceGroup.h"
#include "Core/ResourceLoadManager.h"
#include "Core/ResourceManager.h"
#include "File/FileMethods.h"
#include "File/Path.h"
#include "Render/FontElementText.h"
#include "MM/AudioResource.h"
#include "Render/Animation.h"
#include "Render/CombinedTexture.h"
#include "Render/CubeTexture.h"
#include "Render/ImageInfoTable.h"
#include "Render/ImageLoader.h"
#include "Render/ShaderProgram.h"
#include "Render/Sheet.h"
#include "Render/Sprite.h"
#include "Render/StreamingAnimation.h"
#include "Render/Texture.h"
#include "Render/VolumeTexture.h"
#include "SceneGraph/ModelAnimation.h"
#include "Utils/Checks.h"
#include "Utils/Str.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"

namespace {

ResourceFactory g_builtInFactory;

// A section's defaults for its elements.
struct Section {
    std::string name;
    std::string basePath;
    std::string groups;
    bool uploadTrue = false;
    bool uploadFalse = false;
};

// The sheets that texture and sprite elements are looked up in, in the order the
// registry lists them.
typedef std::vector<Render::Sheet::HardPtr> SheetList;

SheetList RegisteredSheets() {
    std::vector<Resource*> resources;
    ResourceManager::Instance().GetAllOfType(typeid(Render::Sheet), resources);
    SheetList sheets;
    for (Resource* resource : resources) {
        if (Render::Sheet* sheet = dynamic_cast<Render::Sheet*>(resource)) {
            sheets.push_back(sheet);
        }
    }
    return sheets;
}

bool NameIs(const Xml::Element* element, const char* name) {
    return utils::EqualsNoCase(element->name(), name);
}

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

// The path under which sheets would hold the element's frame.
std::string FramePath(const Section& section, const Xml::Element* element,
                      const std::string& fileName) {
    const std::string path = Path::RemoveExtension(
        Path::Combine(section.basePath, Xml::GetStringAttribute(element, "path")));
    Path::Validate(path, fileName);
    return path;
}

// Registers a created resource under T; the result holds it even when the name was
// taken, so that it can still be filed into its groups.
template <class T>
Resource::HardPtr Register(T* created) {
    Resource::HardPtr held(created);
    if (created != nullptr) {
        ResourceManager::Instance().Add<T>(created);
    }
    return held;
}

// The name a frame taken from a sheet is registered under; a missing "id" is
// reported by the attribute reader and leaves the element without a resource.
bool SheetFrameId(const Xml::Element* element, std::string& id) {
    id = Xml::GetStringAttribute(element, "id");
    return Xml::HasAttribute(element, "id");
}

// The partial texture of the first sheet that holds the frame, or null.
Render::Texture* TextureFromSheets(const SheetList& sheets, const std::string& framePath,
                                   const Xml::Element* element, bool& found) {
    for (const Render::Sheet::HardPtr& sheet : sheets) {
        if (!sheet->ContainsTexture(framePath)) {
            continue;
        }
        found = true;
        std::string id;
        if (!SheetFrameId(element, id)) {
            return nullptr;
        }
        Render::Texture* texture = sheet->GetTexture(framePath);
        if (texture != nullptr) {
            texture->textureID = id;
        }
        return texture;
    }
    return nullptr;
}

// The polygon, or a sprite around the partial texture, of the first sheet that
// holds the frame; null when none does.
Render::Sprite* SpriteFromSheets(const SheetList& sheets, const std::string& framePath,
                                 const Xml::Element* element, bool& found) {
    for (const Render::Sheet::HardPtr& sheet : sheets) {
        Render::Sprite* sprite = nullptr;
        if (sheet->ContainsPolygon(framePath)) {
            // The polygon is stored under the normalised name that ContainsPolygon
            // found; asking with the path as written could miss it.
            sprite = sheet->GetPolygon(Render::Sheet::NormalizeName(framePath));
        } else if (sheet->ContainsTexture(framePath)) {
            Render::Texture::HardPtr frame(sheet->GetTexture(framePath));
            if (frame) {
                sprite = Render::Sprite::SpriteFromDrawable(frame.get());
            }
        } else {
            continue;
        }
        found = true;
        std::string id;
        if (sprite == nullptr || !SheetFrameId(element, id)) {
            // A new wrapper nobody holds yet is released here; a polygon stays with
            // its sheet.
            Resource::HardPtr drop(sprite);
            return nullptr;
        }
        sprite->SetName(id);
        return sprite;
    }
    return nullptr;
}

// Creates and registers the resource of one element; null when none was created.
Resource::HardPtr CreateResource(const Section& section, Xml::Element* element,
                                 const std::string& fileName, const SheetList& sheets) {
    if (NameIs(element, "font")) {
        if (section.name != "Fonts" && section.name != "FreeTypeFonts") {
            Halt("Unknown font type: " + section.name);
            return Resource::HardPtr();
        }
        // The style, and the text resource of the same name that shows it.
        return Resource::HardPtr(Render::LoadFontElement(element));
    }
    if (NameIs(element, "texture")) {
        // Checked by the caller: an alias element never gets here.
        const std::string framePath = FramePath(section, element, fileName);
        bool inSheet = false;
        Render::Texture* texture = TextureFromSheets(sheets, framePath, element, inSheet);
        if (!inSheet) {
            texture = Render::Texture::CreateFromXml(element);
        }
        return Register<Render::Texture>(texture);
    }
    if (NameIs(element, "sprite")) {
        const std::string framePath = FramePath(section, element, fileName);
        bool inSheet = false;
        Render::Sprite* sprite = SpriteFromSheets(sheets, framePath, element, inSheet);
        if (!inSheet) {
            sprite = new Render::Sprite(element);
        }
        return Register<Render::Sprite>(sprite);
    }
    if (NameIs(element, "sheet")) {
        return Register<Render::Sheet>(Render::Sheet::CreateFromXml(element));
    }
    if (NameIs(element, "animation")) {
        // The section decides the kind of animation.
        if (section.name == "Animations") {
            return Register<Render::Animation>(new Render::Animation(element));
        }
        if (section.name == "StreamingAnimations") {
            return Register<Render::StreamingAnimation>(new Render::StreamingAnimation(element));
        }
        if (section.name == "ModelAnimations") {
            return Register<Render::ModelAnimation>(Render::ModelAnimation::CreateFromXml(element));
        }
        Halt("Unknown animation type: " + section.name);
        return Resource::HardPtr();
    }
    if (NameIs(element, "texture3D")) {
        return Register<Render::VolumeTexture>(Render::VolumeTexture::CreateFromXml(element));
    }
    if (NameIs(element, "textureCube")) {
        return Register<Render::CubeTexture>(Render::CubeTexture::CreateFromXml(element));
    }
    if (NameIs(element, "shader")) {
        return Register<Render::ShaderProgram>(Render::CreateShaderProgram(element));
    }
    if (NameIs(element, "sample")) {
        MM::AudioResourcePtr sample = MM::AudioResource::Create(element);
        return Register<MM::AudioResource>(sample.get());
    }
    Halt(std::string("Unknown resource type - name: ") +
         std::string(element->name(), element->name_size()) +
         " value: " + std::string(element->value(), element->value_size()));
    return Resource::HardPtr();
}

// The upload rule: a common resource (no group, or the group "Common") is used at
// once unless upload is false; any other only when upload is true.
bool IsUsedAtOnce(const std::set<std::string>& groups, bool uploadTrue, bool uploadFalse) {
    const bool common = groups.empty() || groups.count(kCommonGroup) != 0;
    return common ? !uploadFalse : uploadTrue;
}

// Files the resource into its groups and puts it in deferred use when the upload
// rule says so.
void FileAndUse(const Section& section, const Xml::Element* element, Resource* resource) {
    std::string groupList = section.groups;
    Xml::TryGetAttribute(element, "group", groupList);
    const std::set<std::string> groups = Str::SplitToSet(groupList);
    ResourceManager& resources = ResourceManager::Instance();
    for (const std::string& name : groups) {
        resources.GetOrCreateGroup(name)->AddResource(resource);
    }

    bool uploadTrue = section.uploadTrue;
    bool uploadFalse = section.uploadFalse;
    std::string upload;
    if (Xml::TryGetAttribute(element, "upload", upload)) {
        if (utils::EqualsNoCase(upload.c_str(), "true")) {
            uploadTrue = true;
        } else if (utils::EqualsNoCase(upload.c_str(), "false")) {
            uploadFalse = true;
        } else {
            Halt("Wrong 'upload' value: must be 'true' or 'false', not '" + upload + "'");
        }
    }
    if (IsUsedAtOnce(groups, uploadTrue, uploadFalse)) {
        resource->BeginUse(ResourceLoadMode::Deferred);
    }
}

void LoadSection(Xml::Element* sectionElement, const std::string& fileName, SheetList& sheets) {
    Section section;
    section.name.assign(sectionElement->name(), sectionElement->name_size());
    section.groups = Xml::GetStringAttributeOr(sectionElement, "group", "");
    section.basePath = Xml::GetStringAttributeOr(sectionElement, "basePath", "");
    std::string upload;
    if (Xml::TryGetAttribute(sectionElement, "upload", upload)) {
        if (utils::EqualsNoCase(upload.c_str(), "true")) {
            section.uploadTrue = true;
        } else if (utils::EqualsNoCase(upload.c_str(), "false")) {
            section.uploadFalse = true;
        } else {
            Halt("Wrong 'upload' attribute: must be 'true' or 'false', not '" + upload + "'");
        }
    }

    for (Xml::Element* element = sectionElement->first_node(); element != nullptr;
         element = element->next_sibling()) {
        if (NameIs(element, "texture") && Xml::HasAttribute(element, "aliasOf")) {
            Halt("Texture aliases aren't supported yet");
            continue;
        }
        if (Resource::HardPtr resource = CreateResource(section, element, fileName, sheets)) {
            FileAndUse(section, element, resource.get());
        }
        // Lets loading progress between elements; without an application the load
        // manager still applies the deferred uses.
        Core::LoadingStep([] { ResourceLoadManager::Instance().Update(); });
    }
    // Textures and sprites of later sections find the sheets made here.
    if (section.name == "Sheets") {
        sheets = RegisteredSheets();
    }
}

}  // namespace

ResourceFactory* resourceFactory = &g_builtInFactory;

ResourceFactory* BuiltInResourceFactory() {
    return &g_builtInFactory;
}

void ResourceFactory::LoadResources(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    if (!File::ReadFile(fileName, bytes, true)) {
        Halt("File not found: " + fileName);
        return;
    }
    try {
        // A malformed document throws, into the handler below.
        Xml::Document document;
        document.Parse(bytes, Xml::OnMalformed::Rethrow());
        Xml::Element* root = document.Root("Resources");
        if (root == nullptr) {
            ReportError("Invalid resource file format: " + fileName, "root", __FILE__, __LINE__);
            return;
        }
        SheetList sheets = RegisteredSheets();
        for (Xml::Element* section = root->first_node(); section != nullptr;
             section = section->next_sibling()) {
            LoadSection(section, fileName, sheets);
        }
    } catch (const std::exception& e) {
        Halt(e.what());
    }
}

namespace {

SwlFontsReader& InstalledSwlFontsReader() {
    static SwlFontsReader reader = nullptr;
    return reader;
}

}  // namespace

void SetSwlFontsReader(SwlFontsReader reader) {
    InstalledSwlFontsReader() = reader;
}

void ResourceFactory::LoadFontsSwl(const std::string& path) {
    if (SwlFontsReader reader = InstalledSwlFontsReader()) {
        reader(path);
        return;
    }
    WriteWarning("ResourceFactory::LoadFontsSwl: " + path + " is not a MovieClip.");
}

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

namespace {

// The memory of the members of a group that are registered under the type, which
// takes the type's subclasses registered as that type and no other class, as the
// totals count them.
unsigned MemoryInUseByGroup(const std::type_info& type, const std::string& groupName) {
    ResourceManager& resources = ResourceManager::Instance();
    ResourceGroup* group = resources.Find<ResourceGroup>(groupName);
    if (group == nullptr) {
        return 0;
    }
    std::vector<Resource*> members;
    group->GetResources(members);
    unsigned total = 0;
    for (Resource* member : members) {
        if (resources.Find(type, member->GetName()) == member) {
            total += static_cast<unsigned>(member->GetMemoryInUse());
        }
    }
    return total;
}

}  // namespace

unsigned GetTextureMemoryInUse() {
    return static_cast<unsigned>(
        ResourceManager::Instance().GetMemoryInUse(typeid(Render::Texture)));
}

unsigned GetTextureMemoryInUseByGroup(const std::string& groupName) {
    return MemoryInUseByGroup(typeid(Render::Texture), groupName);
}

unsigned GetStreamingAnimationMemoryInUse() {
    return static_cast<unsigned>(
        ResourceManager::Instance().GetMemoryInUse(typeid(Render::StreamingAnimation)));
}

unsigned GetStreamingAnimationMemoryInUseByGroup(const std::string& groupName) {
    return MemoryInUseByGroup(typeid(Render::StreamingAnimation), groupName);
}

// Sheets: the sheet element, the atlas description reader, frames by name and by
// index, and the use of the atlas texture.
#include "Render/Sheet.h"

#include <iterator>

#include "Core/ResourceFactory.h"
#include "Core/ResourceLoadManager.h"
#include "Core/ResourceManager.h"
#include "File/FileMethods.h"
#include "File/Path.h"
#include "Utils/Checks.h"
#include "Utils/Float.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"

namespace Render {

namespace {

// The frame attributes every frame must give.
const char* const kFrameRect[] = {"x", "y", "width", "height", "innerX", "innerY"};

// Loads an atlas sheet: CreateFromXml or Create make a Sheet for an image path, Build registers or
// reuses the image texture in the ResourceManager, and LoadFramesXml reads the frame description
// into _frames, keyed by normalized path. Lookups by name normalize the name the same way. Lookups
// by index walk _frames in iteration order and cache each PartialTexture they make in _indexCache,
// which LoadFramesXml sizes to the frame count. Loading, unloading and load requests on the sheet
// are passed on to the shared texture.
std::string Normalized(std::string name) {
    name = Path::Canonicalize(name);
    Path::FixSlashes(name);
    return name;
}

}  // namespace

Sheet::Sheet(const std::string& path, float prescaleX, float prescaleY)
    : _path(path), _prescaleX(prescaleX), _prescaleY(prescaleY) {}

Sheet::~Sheet() {}

std::string Sheet::NormalizeName(const std::string& name) {
    return Normalized(Path::RemoveExtension(name));
}

Sheet* Sheet::CreateFromXml(const Xml::Element* element) {
    if (element == nullptr || !Xml::HasAttribute(element, "path") ||
        !Xml::HasAttribute(element, "xml")) {
        return nullptr;
    }
    // The image path is canonicalized and slash-fixed like the frame names, and Build also uses it
    // as the texture's key in the ResourceManager.
    std::string path = Path::Canonicalize(Xml::GetStringAttribute(element, "path"));
    Path::Validate(path, "");
    Path::FixSlashes(path);
    const std::string description = Xml::GetStringAttribute(element, "xml");
    Path::Validate(description, "");

    float prescaleX = 1.0f;
    float prescaleY = 1.0f;
    if (Xml::HasAttribute(element, "prescale")) {
        // A single "prescale" sets both axes; "prescale_x" and "prescale_y", read next, each
        // override one axis.
        prescaleX = prescaleY = Xml::GetFloatAttribute(element, "prescale");
    }
    Xml::TryGetAttributeFloat(element, "prescale_x", prescaleX);
    Xml::TryGetAttributeFloat(element, "prescale_y", prescaleY);

    uint8_t pixelType = EnginePixelType::Default;
    bool dither = true;
    std::string type = Xml::GetStringAttributeOr(element, "pixelType", "");
    if (!type.empty()) {
        // A trailing '-' on the pixel type turns dithering off and is stripped before the type is
        // parsed.
        if (type.back() == '-') {
            dither = false;
            type.pop_back();
        }
        pixelType = EnginePixelType::FromString(type);
    }

    int alphaLimit = 0;
    const Xml::Element* parent = element->parent();
    // The element's own alphaLimit wins, then the parent element's, and otherwise 0.
    if (Xml::HasAttribute(element, "alphaLimit")) {
        alphaLimit = Xml::GetIntAttribute(element, "alphaLimit");
    } else if (parent != nullptr && parent->type() == rapidxml::node_element &&
               Xml::HasAttribute(parent, "alphaLimit")) {
        alphaLimit = Xml::GetIntAttribute(parent, "alphaLimit");
    }

    Sheet* sheet = new Sheet(path, prescaleX, prescaleY);
    sheet->Build(description, pixelType, dither, alphaLimit, nullptr);
    return sheet;
}

Sheet* Sheet::Create(const std::string& descriptionPath, const std::string& imagePath,
                     const std::string& groupName, uint8_t pixelType, bool dither, int alphaLimit) {
    // Sheets made this way are unscaled, and their texture is also put into the named resource
    // group.
    Sheet* sheet = new Sheet(imagePath, 1.0f, 1.0f);
    sheet->Build(descriptionPath, pixelType, dither, alphaLimit, &groupName);
    return sheet;
}

void Sheet::Build(const std::string& descriptionPath, uint8_t pixelType, bool dither,
                  int alphaLimit, const std::string* groupName) {
    Texture::HardPtr texture(resourceFactory->CreateTexture(_path));
    // textureID and every setting are applied before ReadInfo and before registering, so a newly
    // added texture carries them.
    texture->textureID = _path;
    texture->SetPrescale(_prescaleX, _prescaleY);
    texture->pixelType = pixelType;
    texture->SetDither(dither);
    texture->alphaLimit = uint8_t(alphaLimit);
    texture->ReadInfo(_path);

    // Sheets of one atlas image share the texture registered first; a new one that
    // could not be registered is dropped with the last reference here.
    ResourceManager& manager = ResourceManager::Instance();
    manager.Add<Texture>(texture.get());
    _texture = manager.Get<Texture>(_path);
    if (groupName != nullptr && _texture) {
        manager.GetOrCreateGroup(*groupName)->AddResource(_texture.get());
    }
    LoadFramesXml(descriptionPath);
}

void Sheet::LoadFramesXml(const std::string& descriptionPath) {
    // The sizes are reset first, so a description that fails to read leaves them at 0.
    _atlasWidth = 0;
    _atlasHeight = 0;
    Xml::Document doc;
    if (!File::ReadXml(
            descriptionPath, doc,
            Xml::OnMalformed::Report("Invalid sheet description " + descriptionPath + ": "),
            true)) {
        return;
    }
    const Xml::Element* root = doc.Root();
    if (root == nullptr || std::string(root->name(), root->name_size()) != "Frames") {
        return;
    }

    const int defaultFrameWidth = Xml::GetIntAttributeOr(root, "frameWidth", 0);
    const int defaultFrameHeight = Xml::GetIntAttributeOr(root, "frameHeight", 0);
    _atlasWidth = Xml::GetIntAttributeOr(root, "atlasWidth", 0);
    _atlasHeight = Xml::GetIntAttributeOr(root, "atlasHeight", 0);
    std::string coords;
    // Rows are flipped unless "coords" is given with a value other than "left-top", compared
    // without regard to case.
    const bool flip = !Xml::TryGetAttribute(root, "coords", coords) ||
                      utils::EqualsNoCase(coords.c_str(), "left-top");
    std::string prefix = Xml::GetStringAttributeOr(root, "path", "");
    // A path prefix gets a trailing slash, so "ui" and "ui/" join names the same way.
    if (!prefix.empty() && prefix.back() != '/' && prefix.back() != '\\') {
        prefix += '/';
    }
    // Top-based rows are turned over within the atlas height the description was
    // written for; the frames are brought to the drawn size when they are made.
    const int flipHeight =
        _atlasHeight != 0 ? _atlasHeight : (_texture ? _texture->GetHeight() : 0);

    for (const Xml::Element* frame = root->first_node("frame"); frame != nullptr;
         frame = frame->next_sibling("frame")) {
        int rect[6] = {0, 0, 0, 0, 0, 0};
        bool complete = true;
        for (int i = 0; i < 6; ++i) {
            // A missing one is reported by the required read; the frame is skipped.
            rect[i] = Xml::GetIntAttribute(frame, kFrameRect[i]);
            complete = complete && Xml::HasAttribute(frame, kFrameRect[i]);
        }
        if (!complete) {
            continue;
        }
        Item item;
        item.x = rect[0];
        item.y = rect[1];
        item.width = rect[2];
        item.height = rect[3];
        item.innerX = rect[4];
        item.innerY = rect[5];
        item.frameWidth = Xml::GetIntAttributeOr(frame, "frameWidth", defaultFrameWidth);
        item.frameHeight = Xml::GetIntAttributeOr(frame, "frameHeight", defaultFrameHeight);
        item.alphaLimit = Xml::GetIntAttributeOr(frame, "alphaLimit", -1);
        if (flip) {
            // For example, with flipHeight 512, y 10 and height 20, y becomes 482; with
            // frameHeight 64 and innerY 4, innerY becomes 40.
            item.y = flipHeight - item.height - item.y;
            item.innerY = item.frameHeight - item.innerY - item.height;
        }
        std::string value;
        if (Xml::TryGetAttribute(frame, "prescale_x", value)) {
            item.prescale_x = Float::FromString(value);
        }
        if (Xml::TryGetAttribute(frame, "prescale_y", value)) {
            item.prescale_y = Float::FromString(value);
        }
        if (frame->first_node("triangle") != nullptr) {
            // A frame with triangle children also gets a polygonal sprite over the same atlas
            // texture, which makes ContainsTexture false and ContainsPolygon true for it.
            item.polygon = new PolygonalSprite(frame, _texture.get());
        }
        if (!Xml::HasAttribute(frame, "path")) {
            Halt("Invalid sheet description. Attribute 'path' required.");
            continue;
        }
        const std::string name = Path::RemoveExtension(Xml::GetStringAttribute(frame, "path"));
        if (name.empty()) {
            continue;
        }
        // A later frame with the same normalized path replaces the earlier one.
        _frames[Normalized(Path::Combine(prefix, name))] = item;
    }
    // The cache is emptied and resized to the new frame count, so index n stays tied to the nth
    // frame in _frames order.
    _indexCache.assign(_frames.size(), PartialTexture::HardPtr());
}

const Sheet::Item* Sheet::FindItem(const std::string& name) const {
    const auto it = _frames.find(NormalizeName(name));
    return it != _frames.end() ? &it->second : nullptr;
}

PartialTexture* Sheet::CreatePartialTexture(const Item& i) const {
    Assert2(i.prescale_x == 1.0f && i.prescale_y == 1.0f, "Item prescaling not supported");
    return new PartialTexture(_texture.get(), i.x, i.y, i.width, i.height, i.innerX, i.innerY,
                              i.frameWidth, i.frameHeight, i.alphaLimit, _atlasWidth, _atlasHeight);
}

PartialTexture* Sheet::GetTexture(const std::string& name) const {
    const Item* item = FindItem(name);
    if (item == nullptr) {
        return nullptr;
    }
    PartialTexture* texture = CreatePartialTexture(*item);
    // Unlike GetTextureByIndex, this makes a new PartialTexture on every call; its textureID is
    // the name as the caller gave it, not the normalized key.
    texture->textureID = name;
    return texture;
}

PartialTexture* Sheet::GetTextureByIndex(int index) {
    // Out-of-range indices assert and return null.
    if (index < 0 || index >= int(_indexCache.size())) {
        Assert(false);
        return nullptr;
    }
    PartialTexture::HardPtr& slot = _indexCache[size_t(index)];
    if (slot) {
        return slot.get();
    }
    // Reaching index n takes n steps through _frames, paid once per index because of the cache.
    auto it = _frames.begin();
    for (int i = 0; i < index && it != _frames.end(); ++i) {
        ++it;
    }
    if (it == _frames.end()) {
        Assert(false);
        return nullptr;
    }
    slot = CreatePartialTexture(it->second);
    return slot.get();
}

bool Sheet::ContainsTexture(const std::string& name) const {
    const Item* item = FindItem(name);
    return item != nullptr && !item->polygon;
}

bool Sheet::ContainsPolygon(const std::string& name) const {
    const Item* item = FindItem(name);
    return item != nullptr && item->polygon;
}

PolygonalSprite* Sheet::GetPolygon(const std::string& name) const {
    // The name is looked up exactly as given, without NormalizeName.
    const auto it = _frames.find(name);
    return it != _frames.end() ? it->second.polygon.get() : nullptr;
}

int Sheet::GetMemoryInUse() const {
    // Estimate: a fixed 92 bytes, 72 per frame plus its key's capacity, the path's capacity, and
    // each cached partial texture's own estimate.
    int bytes = 92;
    for (const auto& frame : _frames) {
        bytes += 72 + int(frame.first.capacity());
    }
    bytes += int(_path.capacity());
    for (const PartialTexture::HardPtr& texture : _indexCache) {
        if (texture) {
            bytes += texture->GetMemoryInUse();
        }
    }
    return bytes;
}

void Sheet::Load(int mode) {
    // BeginUse runs only on the change from unloaded to loaded, checked before the base Load call,
    // so each texture use stays paired with the EndUse in Unload.
    if (!IsLoaded() && _texture) {
        _texture->BeginUse(mode);
    }
    Resource::Load(mode);
}

void Sheet::Unload(int mode) {
    if (IsLoaded() && _texture) {
        _texture->EndUse(mode);
    }
    Resource::Unload(mode);
}

void Sheet::OnLoadRequested(ResourceLoadManager& manager) {
    if (_texture) {
        manager.RequestLoad(_texture.get());
    }
}

void Sheet::OnUnloadRequested(ResourceLoadManager& manager) {
    if (_texture) {
        manager.RequestUnload(_texture.get());
    }
}

}  // namespace Render

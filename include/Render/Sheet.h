// Render::Sheet: a texture atlas as a resource. One atlas texture and the named
// frames of its description file (XML, root "Frames"), handed out as partial
// textures by name or by index in name order; frames described by triangles keep a
// polygonal sprite. Using the sheet uses its atlas texture.
//
// Atlas description: root "Frames" with optional "frameWidth" and "frameHeight"
// (defaults of the frames), "atlasWidth" and "atlasHeight" (the atlas size the
// description was written for), "coords" (top-left based coordinates, which are
// flipped to bottom-left ones, unless it names another system than "left-top") and
// "path" (a folder put before the frame names); "frame" children with "path", "x",
// "y", "width", "height", "innerX", "innerY" and optional "frameWidth",
// "frameHeight", "alphaLimit", "prescale_x", "prescale_y" and "triangle" children.
// Frame names are stored without extension, canonicalised, with forward slashes.
//
// Sheets are created and read on the main thread; their frames never change later.
// Depends on resources, the resource manager and factory, textures, partial
// textures, sprites and the XML readers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Core/Resource.h"
#include "Render/PartialTexture.h"
#include "Render/Sprite.h"
#include "Render/Texture.h"
#include "Utils/Xml.h"

namespace Render {

class Sheet : public Resource {
public:
    typedef boost::intrusive_ptr<Sheet> HardPtr;

    // One frame: its rectangle in the atlas (y from the bottom), the rectangle's
    // offset inside the full frame (innerY from the bottom) and the full size.
    struct Item {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int innerX = 0;
        int innerY = 0;
        int frameWidth = 0;
        int frameHeight = 0;
        // -1 when the frame gives none.
        int alphaLimit = -1;
        float prescale_x = 1.0f;
        float prescale_y = 1.0f;
        boost::intrusive_ptr<PolygonalSprite> polygon;
    };

    ~Sheet() override;

    // The sheet of a "sheet" element ("path": the atlas image, "xml": the
    // description, optional "prescale", "prescale_x", "prescale_y", "pixelType" and
    // "alphaLimit", the last also from the parent element); null without "path" or
    // "xml". Its atlas texture is registered (or the one already registered under
    // the path is shared); the caller registers the sheet.
    static Sheet* CreateFromXml(const Xml::Element* element);
    // A sheet for an atlas named by code (effect libraries, frame animations); the
    // atlas texture is registered and filed into the group. The caller registers
    // the sheet.
    static Sheet* Create(const std::string& descriptionPath, const std::string& imagePath,
                         const std::string& groupName, uint8_t pixelType, bool dither,
                         int alphaLimit);

    // Reads the atlas description into the frames. A missing file or another root
    // leaves the sheet without frames.
    void LoadFramesXml(const std::string& descriptionPath);

    // A new partial texture of the named frame (name normalised), whose id is the
    // name as asked, owned by the caller; null when there is no such frame.
    PartialTexture* GetTexture(const std::string& name) const;
    // The frame at a position in name order, made once and kept by the sheet; an
    // index out of range is reported and gives null.
    PartialTexture* GetTextureByIndex(int index);
    // A frame of that (normalised) name exists and has no polygon.
    bool ContainsTexture(const std::string& name) const;
    // A frame of that (normalised) name exists and has a polygon.
    bool ContainsPolygon(const std::string& name) const;
    // The polygon of the frame stored under exactly that name, or null.
    PolygonalSprite* GetPolygon(const std::string& name) const;
    // A new partial texture of one frame; frame prescaling is not supported.
    PartialTexture* CreatePartialTexture(const Item& item) const;

    // Resource
    const std::string& GetName() const override { return _path; }
    int GetMemoryInUse() const override;
    void Load(int mode) override;
    void Unload(int mode) override;
    void OnLoadRequested(ResourceLoadManager& manager) override;
    void OnUnloadRequested(ResourceLoadManager& manager) override;

    Texture* GetAtlas() const { return _texture.get(); }
    int GetFrameCount() const { return int(_frames.size()); }
    const std::map<std::string, Item>& GetFrames() const { return _frames; }
    int GetAtlasWidth() const { return _atlasWidth; }
    int GetAtlasHeight() const { return _atlasHeight; }
    float GetPrescaleX() const { return _prescaleX; }
    float GetPrescaleY() const { return _prescaleY; }

    // Frame-name form: without extension, canonicalised, forward slashes.
    static std::string NormalizeName(const std::string& name);

private:
    Sheet(const std::string& path, float prescaleX, float prescaleY);

    // Makes, registers and takes the atlas texture, then reads the description.
    void Build(const std::string& descriptionPath, uint8_t pixelType, bool dither, int alphaLimit,
               const std::string* groupName);
    const Item* FindItem(const std::string& name) const;

    std::map<std::string, Item> _frames;
    Texture::HardPtr _texture;
    std::vector<PartialTexture::HardPtr> _indexCache;
    std::string _path;
    int _atlasWidth = 0;
    int _atlasHeight = 0;
    float _prescaleX = 1.0f;
    float _prescaleY = 1.0f;
};

}  // namespace Render

// Render::Animation: a resource describing a frame animation and keeping its images
// in use while it is loaded. Frames come from one texture cut into equal cells
// (read row by row from the top left), from consecutive frames of an atlas (a whole
// atlas or a sub-range of it) or from a folder of numbered image files, one texture
// per frame. The playback description (range, frame time, direction,
// looping, ping-pong, playing flag) and the current frame's texture rectangle serve
// a player; nothing here advances the animation.
// Main thread only. Depends on the resource base, manager, groups and load manager,
// the textures, atlases (sheets), the resource factory, the virtual file system and the XML reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Core/Resource.h"
#include "Render/AnimationFlags.h"
#include "Render/PartialTexture.h"
#include "Render/Sheet.h"
#include "Render/Texture.h"
#include "Utils/FRect.h"
#include "Utils/Xml.h"

namespace Render {

class Animation : public Resource {
public:
    typedef boost::intrusive_ptr<Animation> HardPtr;

    // Reads an "animation" element of an "Animations" section.
    explicit Animation(const Xml::Element* element);
    ~Animation() override;

    const std::string& GetName() const override { return _id; }
    // The id, the frame list's slots and the object; the textures count for
    // themselves.
    int GetMemoryInUse() const override;
    // Puts the textures in use, then marks the animation loaded.
    void Load(int mode) override;
    void Unload(int mode) override;
    void OnLoadRequested(ResourceLoadManager& manager) override;
    void OnUnloadRequested(ResourceLoadManager& manager) override;

    // Makes frame n (wrapped into the range) the current one.
    void SetFrame(int n);
    // Set the ends of the range; an index outside the frames gives the first or the
    // last frame.
    void SetFirstFrame(int k);
    void SetLastFrame(int k);

    Texture* GetTexture() const { return _texture.get(); }
    const std::vector<Texture::HardPtr>& GetFrames() const { return _frames; }
    Sheet* GetSheet() const { return _sheet.get(); }
    // The atlas frames of the current and of the companion frame (atlas source).
    PartialTexture* GetFramePart() const { return _framePart; }
    PartialTexture* GetNextFramePart() const { return _nextFramePart; }
    int GetSheetFirst() const { return _sheetFirst; }
    int GetSheetLast() const { return _sheetLast; }
    int GetSheetFrameCount() const { return _sheetFrameCount; }
    int GetFrameWidth() const { return _frameWidth; }
    int GetFrameHeight() const { return _frameHeight; }
    int GetFrameCount() const { return _frameCount; }
    int GetCurrentFrame() const { return _currentFrame; }
    int GetFirstFrame() const { return _firstFrame; }
    int GetLastFrame() const { return _lastFrame; }
    bool IsPlaying() const { return _play; }
    float GetFrameTime() const { return _frameTime; }
    int GetDirection() const { return _direction; }
    int GetFlags() const { return _flags; }
    // Texture rectangles of the current frame and of the companion frame (the next
    // one in playing direction, tracked with alpha blending), single-texture source.
    const FRect& GetUvRect() const { return _uvRect; }
    const FRect& GetNextUvRect() const { return _nextUvRect; }
    const std::string& GetGroup() const { return _group; }
    int GetAlphaBlend() const { return _alphaBlend; }
    uint8_t GetPixelType() const { return _pixelType; }
    bool IsDithered() const { return _dither; }

private:
    // The sub-range of the atlas is set (both ends given).
    bool HasSheetRange() const { return _sheetFirst != -1 && _sheetLast != -1; }
    void SetUpFromSheet();
    void ReadSheetRange(const Xml::Element* element);
    void ScanFrameFiles(const std::string& path, const std::string& baseName);
    void ReadFramesElement(const Xml::Element* frames);
    void ReadPlayback(const Xml::Element* playback);
    // The cell rectangle of frame n of the single texture.
    FRect CellRect(int n) const;
    // The resources the animation keeps in use.
    std::vector<Resource*> Sources() const;

    Texture::HardPtr _texture;
    std::vector<Texture::HardPtr> _frames;
    Sheet::HardPtr _sheet;
    // Kept alive by the sheet's index cache.
    PartialTexture* _framePart = nullptr;
    PartialTexture* _nextFramePart = nullptr;
    int _frameWidth = 0;
    int _frameHeight = 0;
    int _frameCount = 0;
    int _currentFrame = 0;
    int _firstFrame = 0;
    int _lastFrame = 0;
    int _sheetFirst = -1;
    int _sheetLast = -1;
    int _sheetFrameCount = 0;
    bool _play = true;
    float _frameTime = 0.0f;
    FRect _uvRect{0.0f, 0.0f, 0.0f, 0.0f};
    FRect _nextUvRect{0.0f, 0.0f, 0.0f, 0.0f};
    float _uvWidth = 0.0f;
    float _uvHeight = 0.0f;
    int _direction = 1;
    int _flags = 0;
    std::string _id;
    std::string _group;
    int _alphaBlend = 0;
    uint8_t _pixelType = EnginePixelType::Default;
    bool _dither = true;
};

}  // namespace Render

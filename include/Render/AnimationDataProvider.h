// The frame data behind streaming animations: where every frame lies inside the
// full frame and which texture size holds any of them, and the stored frames
// themselves, which stay closed until an animation that uses them is loaded.
//
// AnimDataProvider reads frames kept as colour and alpha JPEG pairs with an XML
// index, from a zip package (P + ".anim") or a folder (P + "_anim/"); the compressed
// bytes are read on Open and freed on Close. SheetDataProvider cuts frames from one
// atlas image (P + ".png") described by a frame list (P + ".xml"); the atlas is
// decoded on Open and dropped on Close.
//
// Providers are created on the main thread and shared by every animation of their
// path (std::shared_ptr); ReadIndex runs once, right after construction. Open and
// Close may be called from different threads: they are serialised, and the data
// they swap in and out is guarded, so the memory count can be read meanwhile.
// Depends on the virtual file system, the zip reader, the image loader and the XML
// reader.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Render/Image.h"
#include "Utils/IPoint.h"

namespace Render {

namespace Detail {

// Where one frame's stored rectangle lies inside the full frame: inner y counts
// from the lower edge, both inner coordinates relative to the provider's inner
// offset.
struct FrameBox {
    int width = 0;
    int height = 0;
    int innerX = 0;
    int innerY = 0;
};

class AnimationDataProvider {
public:
    // Neither side of a frame texture may exceed this many pixels.
    static constexpr int kMaxTextureSide = 4096;

    explicit AnimationDataProvider(const std::string& path);
    virtual ~AnimationDataProvider();

    AnimationDataProvider(const AnimationDataProvider&) = delete;
    AnimationDataProvider& operator=(const AnimationDataProvider&) = delete;

    // Reads the description of the frames. Throws the XML parser's error or a
    // std::runtime_error with the reason; what was read before stays.
    virtual void ReadIndex() = 0;
    // Makes the frames available; nothing when they already are.
    virtual void Open() = 0;
    // Frees what Open read; nothing when not open.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // The frames stay open while any animation uses them: the first user opens
    // them, the last one to leave closes them.
    void AddUser();
    void RemoveUser();
    int GetUserCount() const;
    // Bytes held by the provider, the frames read by Open included.
    virtual int GetMemoryInUse() const = 0;

    const std::string& GetPath() const { return _path; }
    float GetFpsFactor() const { return _fpsFactor; }
    int GetFrameWidth() const { return _frameWidth; }
    int GetFrameHeight() const { return _frameHeight; }
    int GetTextureWidth() const { return _textureWidth; }
    int GetTextureHeight() const { return _textureHeight; }
    int GetFrameCount() const { return _frameCount; }
    const IPoint& GetInnerOffset() const { return _innerOffset; }
    // The placement of frame i (0 <= i < GetFrameCount()).
    const FrameBox& GetFrameBox(int i) const { return _boxes[size_t(i)]; }

protected:
    // An inner y as written (from the upper edge of the frame) turned to count from
    // the lower edge of a frame of the current _frameHeight. Throws
    // std::runtime_error when the result does not fit an int.
    int TurnInnerY(int height, int innerY) const;
    // Moves the boxes (inner y already turned) by the smallest inner offset, keeps
    // them and sets the frame count, inner offset and texture size from them.
    // minStart is the value the smallest inner coordinates start from. Throws
    // std::runtime_error, changing nothing, for a negative frame size or a texture
    // side above kMaxTextureSide.
    void ArrangeFrames(std::vector<FrameBox>& boxes, int minStart);

    std::string _path;
    float _fpsFactor = 1.0f;
    int _frameWidth = 0;
    int _frameHeight = 0;
    int _textureWidth = 0;
    int _textureHeight = 0;
    int _frameCount = 0;
    IPoint _innerOffset;
    std::vector<FrameBox> _boxes;

private:
    // Guards _users; held across the Open or Close that a change of users causes.
    mutable std::mutex _usersLock;
    int _users = 0;
};

}  // namespace Detail

class AnimDataProvider : public Detail::AnimationDataProvider {
public:
    // What the memory count takes for each frame record.
    static constexpr int kRecordMemory = 64;

    explicit AnimDataProvider(const std::string& path);
    ~AnimDataProvider() override;

    // The folder index P + "_anim/index.xml" when the virtual file system has it,
    // else the member "index.xml" of the package P + ".anim".
    void ReadIndex() override;
    // Reads the colour ("c.jpg") and alpha ("a.jpg") files of every frame from the
    // form the index came from. A missing file or member is reported and left empty;
    // the provider is open afterwards either way.
    void Open() override;
    void Close() override;
    bool IsOpen() const override;
    int GetMemoryInUse() const override;

    bool IsFolder() const { return _folder; }
    const std::string& GetFrameName(int i) const { return _names[size_t(i)]; }
    // Sizes of the compressed colour and alpha bytes of frame i (0 while closed).
    size_t GetColorBytes(int i) const;
    size_t GetAlphaBytes(int i) const;

private:
    struct FrameBytes {
        std::vector<uint8_t> color;
        std::vector<uint8_t> alpha;
    };

    void ReadFolderFrames(std::vector<FrameBytes>& bytes) const;
    void ReadPackageFrames(std::vector<FrameBytes>& bytes) const;

    // The index came from the folder form.
    bool _folder = false;
    // Frame names from the index, in index order.
    std::vector<std::string> _names;

    // Serialises Open and Close.
    std::mutex _openLock;
    // Guards _open and _bytes.
    mutable std::mutex _dataLock;
    bool _open = false;
    std::vector<FrameBytes> _bytes;
};

class SheetDataProvider : public Detail::AnimationDataProvider {
public:
    // What the memory count takes for each reserved frame record.
    static constexpr int kRecordMemory = 24;

    explicit SheetDataProvider(const std::string& path);
    ~SheetDataProvider() override;

    // The frame list P + ".xml" through the virtual file system, the localised
    // variant first. Unless its first element is "Frames" the provider stays empty.
    void ReadIndex() override;
    // Decodes the atlas image P + ".png" unless it holds pixels.
    void Open() override;
    // Drops the atlas pixels.
    void Close() override;
    bool IsOpen() const override;
    int GetMemoryInUse() const override;

    // The top-left corner of frame i in the atlas, y from the top.
    const IPoint& GetAtlasPosition(int i) const { return _atlasPositions[size_t(i)]; }
    // A copy of the atlas image (sharing its pixels).
    Image GetAtlas() const;

private:
    std::vector<IPoint> _atlasPositions;

    std::mutex _openLock;
    // Guards _atlas.
    mutable std::mutex _dataLock;
    Image _atlas;
};

}  // namespace Render

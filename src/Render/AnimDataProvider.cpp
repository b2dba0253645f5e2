// Streaming-animation frames stored as colour and alpha JPEG pairs: the index of a
// package or folder, and reading and freeing the compressed frames.
#include "Render/AnimationDataProvider.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <stdexcept>

#include <rapidxml/rapidxml.hpp>

#include "IO/VirtualFileSystem.h"
#include "Utils/Checks.h"
#include "Utils/Xml.h"
#include "ZipArchive.h"

namespace Render {

namespace {

// Room is reserved for the frames an index announces only up to this many; more
// frames still are read, the vectors then grow as they go.
constexpr int kMaxReserved = 65536;

// The smallest inner coordinates of an index start from this value.
constexpr int kMinStart = 99999;

std::string FolderIndexPath(const std::string& path) {
    return path + "_anim/index.xml";
}

std::string PackagePath(const std::string& path) {
    return path + ".anim";
}

// Reads a whole file through the virtual file system; false when it is missing.
bool ReadVirtualFile(const std::string& path, std::vector<uint8_t>& bytes) {
    IO::StreamPtr stream = IO::VirtualFileSystem::Instance().OpenRead(path);
    if (!stream) {
        return false;
    }
    IO::ReadAllBytes(*stream, bytes);
    return true;
}

}  // namespace

AnimDataProvider::AnimDataProvider(const std::string& path) : AnimationDataProvider(path) {}

AnimDataProvider::~AnimDataProvider() = default;

void AnimDataProvider::ReadIndex() {
    std::vector<uint8_t> text;
    const std::string folderIndex = FolderIndexPath(_path);
    if (IO::VirtualFileSystem::Instance().FileExists(folderIndex)) {
        _folder = true;
        if (!ReadVirtualFile(folderIndex, text)) {
            throw std::runtime_error("File not found: " + folderIndex);
        }
    } else {
        _folder = false;
        ZipArchive package(IO::VirtualFileSystem::Instance().OpenRead(PackagePath(_path)));
        package.ReadFile("index.xml", text);
    }
    Xml::Document doc;
    doc.Parse(text, Xml::OnMalformed::Rethrow());
    const Xml::Element* frames = doc.Root("Frames");
    if (frames == nullptr) {
        return;
    }
    const int count = Xml::GetIntAttribute(frames, "count");
    _frameWidth = Xml::GetIntAttribute(frames, "frameWidth");
    _frameHeight = Xml::GetIntAttribute(frames, "frameHeight");
    _fpsFactor = Xml::GetFloatAttribute(frames, "fpsFactor");

    std::vector<Detail::FrameBox> boxes;
    std::vector<std::string> names;
    if (count > 0 && count <= kMaxReserved) {
        boxes.reserve(size_t(count));
        names.reserve(size_t(count));
    }
    for (const Xml::Element* frame = frames->first_node("frame"); frame != nullptr;
         frame = frame->next_sibling("frame")) {
        names.push_back(Xml::GetStringAttribute(frame, "name"));
        Detail::FrameBox box;
        box.innerX = Xml::GetIntAttribute(frame, "innerX");
        box.width = Xml::GetIntAttribute(frame, "width");
        box.height = Xml::GetIntAttribute(frame, "height");
        box.innerY = TurnInnerY(box.height, Xml::GetIntAttribute(frame, "innerY"));
        boxes.push_back(box);
    }
    ArrangeFrames(boxes, kMinStart);
    _names.swap(names);
}

void AnimDataProvider::Open() {
    std::lock_guard<std::mutex> serial(_openLock);
    {
        std::lock_guard<std::mutex> data(_dataLock);
        if (_open) {
            return;
        }
    }
    // Read without holding the data lock, so that the memory count is not kept
    // waiting for the files.
    std::vector<FrameBytes> bytes(_names.size());
    try {
        if (_folder) {
            ReadFolderFrames(bytes);
        } else {
            ReadPackageFrames(bytes);
        }
    } catch (const std::exception& e) {
        Halt(e.what());
    }
    // Open even after a failure: what could be read stays until Close.
    std::lock_guard<std::mutex> data(_dataLock);
    _bytes.swap(bytes);
    _open = true;
}

void AnimDataProvider::ReadFolderFrames(std::vector<FrameBytes>& bytes) const {
    const std::string folder = _path + "_anim/";
    for (size_t i = 0; i < _names.size(); ++i) {
        const std::string color = folder + _names[i] + "c.jpg";
        if (!ReadVirtualFile(color, bytes[i].color)) {
            Halt("File not found: " + color);
        }
        const std::string alpha = folder + _names[i] + "a.jpg";
        if (!ReadVirtualFile(alpha, bytes[i].alpha)) {
            Halt("File not found: " + alpha);
        }
    }
}

void AnimDataProvider::ReadPackageFrames(std::vector<FrameBytes>& bytes) const {
    // A missing member is reported by the archive and leaves its bytes empty.
    ZipArchive package(IO::VirtualFileSystem::Instance().OpenRead(PackagePath(_path)));
    for (size_t i = 0; i < _names.size(); ++i) {
        package.ReadFile(_names[i] + "c.jpg", bytes[i].color);
        package.ReadFile(_names[i] + "a.jpg", bytes[i].alpha);
    }
}

void AnimDataProvider::Close() {
    std::lock_guard<std::mutex> serial(_openLock);
    std::lock_guard<std::mutex> data(_dataLock);
    if (!_open) {
        return;
    }
    std::vector<FrameBytes>().swap(_bytes);
    _open = false;
}

bool AnimDataProvider::IsOpen() const {
    std::lock_guard<std::mutex> data(_dataLock);
    return _open;
}

int AnimDataProvider::GetMemoryInUse() const {
    std::lock_guard<std::mutex> data(_dataLock);
    size_t bytes = sizeof(*this) + _path.capacity() + size_t(kRecordMemory) * _names.size();
    for (const FrameBytes& frame : _bytes) {
        bytes += frame.color.capacity() + frame.alpha.capacity();
    }
    return int(std::min<size_t>(bytes, INT32_MAX));
}

size_t AnimDataProvider::GetColorBytes(int i) const {
    std::lock_guard<std::mutex> data(_dataLock);
    return size_t(i) < _bytes.size() ? _bytes[size_t(i)].color.size() : 0;
}

size_t AnimDataProvider::GetAlphaBytes(int i) const {
    std::lock_guard<std::mutex> data(_dataLock);
    return size_t(i) < _bytes.size() ? _bytes[size_t(i)].alpha.size() : 0;
}

}  // namespace Render

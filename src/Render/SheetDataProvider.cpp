// Streaming-animation frames cut from one atlas image: the frame list and decoding
// and dropping the atlas.
#include "Render/AnimationDataProvider.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include <rapidxml/rapidxml.hpp>

#include "File/FileMethods.h"
#include "Render/ImageLoader.h"
#include "Utils/Xml.h"

namespace Render {

namespace {

// Room is reserved for the frames a list announces only up to this many.
constexpr int kMaxReserved = 65536;

}  // namespace

// Serves animation frames cut from one atlas image: ReadIndex reads "<path>.xml" for the frame
// size, speed factor and each frame's atlas position and box, Open decodes "<path>.png" into
// _atlas, and Close frees it. _openLock keeps Open and Close from overlapping, while _dataLock
// guards _atlas for IsOpen, GetAtlas and GetMemoryInUse, so the slow decode does not block those
// readers.
SheetDataProvider::SheetDataProvider(const std::string& path) : AnimationDataProvider(path) {}

SheetDataProvider::~SheetDataProvider() = default;

void SheetDataProvider::ReadIndex() {
    // A missing list throws "File not found: ", a malformed one the parser's error.
    Xml::Document doc;
    File::ReadXml(_path + ".xml", doc, Xml::OnMalformed::Rethrow(), false, true);
    const Xml::Element* root = doc.Root();
    if (root == nullptr || std::strcmp(root->name(), "Frames") != 0) {
        return;
    }
    const int count = Xml::GetIntAttribute(root, "count");
    // A frame size given on the root applies to all frames; otherwise the frames are read for it
    // below.
    if (Xml::HasAttribute(root, "frameWidth")) {
        _frameWidth = Xml::GetIntAttribute(root, "frameWidth");
        _frameHeight = Xml::GetIntAttribute(root, "frameHeight");
    }
    _fpsFactor = Xml::GetFloatAttributeOr(root, "fpsFactor", 1.0f);

    std::vector<Detail::FrameBox> boxes;
    std::vector<IPoint> positions;
    // The reserve is capped, so a huge or negative count in the file cannot force a large
    // allocation; the vectors still grow past it as frames are read.
    if (count > 0 && count <= kMaxReserved) {
        boxes.reserve(size_t(count));
        positions.reserve(size_t(count));
    }
    for (const Xml::Element* frame = root->first_node("frame"); frame != nullptr;
         frame = frame->next_sibling("frame")) {
        positions.emplace_back(Xml::GetIntAttribute(frame, "x"), Xml::GetIntAttribute(frame, "y"));
        Detail::FrameBox box;
        box.width = Xml::GetIntAttribute(frame, "width");
        box.height = Xml::GetIntAttribute(frame, "height");
        box.innerX = Xml::GetIntAttribute(frame, "innerX");
        const int innerY = Xml::GetIntAttribute(frame, "innerY");
        // Without a root size, each frame's size is read until one gives a nonzero width and
        // height.
        if (_frameWidth == 0 || _frameHeight == 0) {
            _frameWidth = Xml::GetIntAttribute(frame, "frameWidth");
            _frameHeight = Xml::GetIntAttribute(frame, "frameHeight");
        }
        box.innerY = TurnInnerY(box.height, innerY);
        boxes.push_back(box);
    }
    ArrangeFrames(boxes, INT_MAX);
    // The positions are swapped in whole after the loop, replacing any earlier list.
    _atlasPositions.swap(positions);
}

void SheetDataProvider::Open() {
    std::lock_guard<std::mutex> serial(_openLock);
    {
        std::lock_guard<std::mutex> data(_dataLock);
        // An atlas that is already loaded is kept.
        if (_atlas.data) {
            return;
        }
    }
    Image atlas;
    ImageLoader loader(&atlas, _path + ".png");
    // The decode runs holding only _openLock.
    loader.LoadImage();
    std::lock_guard<std::mutex> data(_dataLock);
    _atlas = atlas;
}

void SheetDataProvider::Close() {
    std::lock_guard<std::mutex> serial(_openLock);
    std::lock_guard<std::mutex> data(_dataLock);
    _atlas.ReleaseData();
}

bool SheetDataProvider::IsOpen() const {
    std::lock_guard<std::mutex> data(_dataLock);
    return bool(_atlas.data);
}

Image SheetDataProvider::GetAtlas() const {
    std::lock_guard<std::mutex> data(_dataLock);
    return _atlas;
}

int SheetDataProvider::GetMemoryInUse() const {
    std::lock_guard<std::mutex> data(_dataLock);
    size_t bytes =
        sizeof(*this) + _path.capacity() + size_t(kRecordMemory) * _atlasPositions.capacity();
    if (_atlas.data) {
        bytes += _atlas.PixelBytes();
    }
    // Clamped so a very large atlas cannot overflow the int result.
    return int(std::min<size_t>(bytes, INT32_MAX));
}

}  // namespace Render

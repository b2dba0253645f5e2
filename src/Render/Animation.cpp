// Frame animations: reading the element, the single-texture, atlas and frame-file
// sources,
// range setting, frame selection and keeping the textures in use.
#include "Render/Animation.h"

#include <algorithm>
#include <utility>

#include "Core/Log.h"
#include "Core/ResourceFactory.h"
#include "Core/ResourceGroup.h"
#include "Core/ResourceLoadManager.h"
#include "Core/ResourceManager.h"
#include "File/Path.h"
#include "IO/VirtualFileSystem.h"
#include "Utils/Checks.h"
#include "Utils/Int.h"
#include "Utils/Str.h"
#include "Utils/utils.h"

namespace Render {

// Reads the id, group, blending and pixel type, then one frame source, chosen by the first
// attribute present: "texture" gives one texture cut into cells, "path" with an .xml file beside
// it gives an atlas, "path" without one gives numbered frame files, and "sheetId" names a
// registered atlas that may be narrowed to a sub-range. The source is set up before the child
// elements are read, because the "frames" element reads the texture size and clamps its indices
// with the frame count and atlas range the source left.
Animation::Animation(const Xml::Element* element) {
    _id = Xml::GetStringAttributeOr(element, "id", "");
    _group = Xml::GetStringAttributeOr(element, "group", "");
    std::string text;
    if (Xml::TryGetAttribute(element, "alphaBlend", text)) {
        _alphaBlend = utils::ParseInt(text.c_str());
    }
    // A pixel type ending in '-' turns dithering off; the rest of the text names the type.
    if (Xml::TryGetAttribute(element, "pixelType", text) && !text.empty()) {
        if (text.back() == '-') {
            text.pop_back();
            _dither = false;
        }
        _pixelType = EnginePixelType::FromString(text);
    }

    std::string name;
    if (Xml::TryGetAttribute(element, "texture", name)) {
        _texture = ResourceManager::Instance().Get<Texture>(name);
        if (_texture) {
            _texture->pixelType = _pixelType;
            _texture->SetDither(_dither);
        }
    } else if (Xml::TryGetAttribute(element, "path", name)) {
        Path::Validate(name, "");
        const std::string path = Str::NormalizeSlashes(name);
        // Looked up through the virtual file system, so that an atlas in the game's
        // folder or in a package is found like any other resource file.
        if (IO::VirtualFileSystem::Instance().FileExists(path + ".xml")) {
            ResourceManager& manager = ResourceManager::Instance();
            const std::string imagePath = path + ".png";
            // An atlas already registered under its image path is reused; a new one is registered
            // there, so later animations naming the same path find it.
            _sheet = manager.Find<Sheet>(imagePath);
            if (!_sheet) {
                _sheet = Sheet::Create(path + ".xml", imagePath, _group, _pixelType, _dither, 0);
                manager.Add<Sheet>(_sheet.get());
            }
            SetUpFromSheet();
        } else {
            // An empty base name makes every file matched in the folder a frame, left unnumbered
            // and in the order the search returns them.
            const std::string baseName =
                Str::NormalizeSlashes(Xml::GetStringAttributeOr(element, "basename", ""));
            ScanFrameFiles(path, baseName);
        }
    } else if (Xml::TryGetAttribute(element, "sheetId", name)) {
        _sheet = ResourceManager::Instance().Get<Sheet>(name);
        if (_sheet) {
            SetUpFromSheet();
            // Runs after SetUpFromSheet, which gives it the atlas's full frame count to clamp
            // against.
            ReadSheetRange(element);
        }
    } else {
        Assert(false);
    }

    for (const Xml::Element* child = element != nullptr ? element->first_node() : nullptr;
         child != nullptr; child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element) {
            continue;
        }
        const std::string childName = child->name();
        if (childName == "frames") {
            ReadFramesElement(child);
        } else if (childName == "playback") {
            ReadPlayback(child);
        }
    }

    // Without frames, the range is not checked and no frame is selected.
    if (_frameCount < 1) {
        return;
    }
    // The "frames" element may set last below first.
    if (_lastFrame < _firstFrame) {
        WriteWarning("Animation '" + _id + "': last frame " + utils::ToString(_lastFrame) +
                     " lies before first frame " + utils::ToString(_firstFrame) +
                     "; only the first is played");
        _lastFrame = _firstFrame;
    }
    // No frame is current yet, so that the start frame is always selected in full.
    _currentFrame = -1;
    // Backward play starts at the last frame and steps down, so the blended next frame is the one
    // before it.
    if ((_flags & AnimationFlags::Backward) != 0) {
        _direction = -1;
        SetFrame(_lastFrame);
    } else {
        _direction = 1;
        SetFrame(_firstFrame);
    }
}

Animation::~Animation() = default;

// Resets the frame count to the atlas's full count. With a sub-range already set, the last frame
// is clamped to it: first 2, last 4 and 5 atlas frames give 2 + 5 - 1 = 6, cut to 4.
void Animation::SetUpFromSheet() {
    _framePart = nullptr;
    _nextFramePart = nullptr;
    _frameCount = _sheet->GetFrameCount();
    _sheetFrameCount = _frameCount;
    if (_frameCount < 1) {
        return;
    }
    _firstFrame = HasSheetRange() ? _sheetFirst : 0;
    if (HasSheetRange()) {
        const int last = _sheetFirst + _frameCount - 1;
        _lastFrame = last <= _sheetLast ? last : _sheetLast;
    } else {
        _lastFrame = _frameCount - 1;
    }
    // Only a frame already selected has its part and size refreshed from the atlas.
    if (_currentFrame >= 0) {
        _framePart = _sheet->GetTextureByIndex(_currentFrame);
        if (_framePart != nullptr) {
            _frameWidth = _framePart->GetWidth();
            _frameHeight = _framePart->GetHeight();
        }
    }
}

// Attributes outside the atlas fall back to its ends: on a 5-frame atlas, first_frame 9 gives 0
// and last_frame -1 gives 4. With a range, frame indices stay absolute atlas indices: first 2 and
// last 4 give a count of 3, _firstFrame 2 and _lastFrame 4.
void Animation::ReadSheetRange(const Xml::Element* element) {
    if (_sheetFrameCount < 1) {
        return;
    }
    const int lastIndex = _sheetFrameCount - 1;
    int value = 0;
    if (Xml::TryGetIntAttribute(element, "first_frame", value)) {
        _sheetFirst = (value < 0 || value > lastIndex) ? 0 : value;
    }
    if (Xml::TryGetIntAttribute(element, "last_frame", value)) {
        _sheetLast = (value < 0 || value > lastIndex) ? lastIndex : value;
    }
    if (HasSheetRange()) {
        _frameCount = _sheetLast - _sheetFirst + 1;
        SetFirstFrame(0);
        SetLastFrame(_sheetLast - _sheetFirst);
    }
}

void Animation::ScanFrameFiles(const std::string& path, const std::string& baseName) {
    std::vector<std::string> files;
    IO::VirtualFileSystem::Instance().FindFiles(path + "/" + baseName + "*.*", files);
    if (files.empty()) {
        Assert(false);
        return;
    }
    ResourceManager& manager = ResourceManager::Instance();
    std::vector<std::pair<int, Texture::HardPtr>> numbered;
    numbered.reserve(files.size());
    for (const std::string& file : files) {
        int number = 0;
        if (!baseName.empty()) {
            const size_t slash = file.find_last_of('/');
            std::string rest =
                Str::RemoveExtension(slash == std::string::npos ? file : file.substr(slash + 1));
            // A file that does not start with the base name trips the assert and counts as frame
            // 0.
            const bool cut = Str::CutPrefix(rest, baseName.c_str());
            Assert(cut);
            number = cut ? Int::Parse(rest.c_str()) : 0;
        }
        Texture* texture = manager.Find<Texture>(file);
        // A texture registered under the file's path (by another animation, or by a
        // texture element) is used as it is.
        if (texture == nullptr && (!baseName.empty() || !_group.empty())) {
            Texture::HardPtr created(resourceFactory->CreateTexture(file));
            created->textureID = file;
            created->ReadInfo(file);
            manager.Add<Texture>(created.get());
            texture = manager.Find<Texture>(file);
        }
        if (texture == nullptr) {
            Assert(false);
            continue;
        }
        if (!_group.empty()) {
            manager.GetOrCreateGroup(_group)->AddResource(texture);
        }
        numbered.emplace_back(number, texture);
    }
    if (!baseName.empty()) {
        // Ordered by the number after the base name; files with equal numbers keep the search's
        // order.
        std::stable_sort(
            numbered.begin(), numbered.end(),
            [](const std::pair<int, Texture::HardPtr>& a,
               const std::pair<int, Texture::HardPtr>& b) { return a.first < b.first; });
    }
    _frames.reserve(numbered.size());
    for (auto& entry : numbered) {
        Texture* texture = entry.second.get();
        texture->pixelType = _pixelType;
        texture->SetDither(_dither);
        std::vector<std::string> groups;
        manager.GetGroupsContaining(texture, groups);
        // A texture in no group is held here with a deferred load; textures in a group are left to
        // that group.
        if (groups.empty()) {
            texture->BeginUse(ResourceLoadMode::Deferred);
        }
        _frames.push_back(entry.second);
    }
    _frameCount = int(_frames.size());
    if (_frameCount > 0) {
        Texture* first = _frames.front().get();
        // Every frame takes the first file's size, read from the file when not yet known.
        if (first->GetWidth() == 0 || first->GetHeight() == 0) {
            first->ReadInfo(first->path);
        }
        _frameWidth = first->GetWidth();
        _frameHeight = first->GetHeight();
    }
    _firstFrame = 0;
    _lastFrame = _frameCount - 1;
}

// With a single texture, the attributes give the cell size and count, and a cell's share of the
// texture: 64-pixel cells on a 256-pixel texture give 0.25. "last" and "first" are clamped by the
// current count or atlas range.
void Animation::ReadFramesElement(const Xml::Element* frames) {
    int value = 0;
    if (_texture) {
        Xml::TryGetIntAttribute(frames, "width", _frameWidth);
        Xml::TryGetIntAttribute(frames, "height", _frameHeight);
        Xml::TryGetIntAttribute(frames, "count", _frameCount);
        const int width = _texture->GetWidth();
        const int height = _texture->GetHeight();
        _uvWidth = width > 0 ? float(_frameWidth) / float(width) : 0.0f;
        _uvHeight = height > 0 ? float(_frameHeight) / float(height) : 0.0f;
        // Without a cell size the texture cannot be cut into frames.
        Assert(_frameWidth > 0 && _frameHeight > 0);
    }
    if (Xml::TryGetIntAttribute(frames, "last", value)) {
        SetLastFrame(value);
    }
    if (Xml::TryGetIntAttribute(frames, "first", value)) {
        SetFirstFrame(value);
    }
}

void Animation::ReadPlayback(const Xml::Element* playback) {
    utils::ReadBoolAttribute(playback, "play", _play);
    bool value = false;
    if (utils::ReadBoolAttribute(playback, "loop", value) && value) {
        _flags |= AnimationFlags::Loop;
    }
    value = true;
    if (utils::ReadBoolAttribute(playback, "forward", value) && !value) {
        _flags |= AnimationFlags::Backward;
    }
    float fps = 0.0f;
    if (Xml::TryGetAttributeFloat(playback, "fps", fps)) {
        // Turns frames per second into seconds per frame: fps 25 gives 0.04.
        _frameTime = 1.0f / fps;
    }
    value = false;
    if (utils::ReadBoolAttribute(playback, "pingpong", value) && value) {
        _flags |= AnimationFlags::PingPong;
    }
}

// With an atlas range, k counts from its start: with the range 2 to 4, k 1 gives 3, and k 5 gives
// 7, outside the range, so 2. Without a range, an index outside 0 to count-1 gives 0.
void Animation::SetFirstFrame(int k) {
    if (HasSheetRange()) {
        const int frame = k + _sheetFirst;
        _firstFrame = (frame >= _sheetFirst && frame <= _sheetLast) ? frame : _sheetFirst;
        return;
    }
    _firstFrame = (k >= 0 && k <= _frameCount - 1) ? k : 0;
}

void Animation::SetLastFrame(int k) {
    if (HasSheetRange()) {
        const int frame = k + _sheetFirst;
        _lastFrame = (frame >= _sheetFirst && frame <= _sheetLast) ? frame : _sheetLast;
        return;
    }
    _lastFrame = (k >= 0 && k <= _frameCount - 1) ? k : _frameCount - 1;
}

// Selects frame n after wrapping it into the range: first 2 and last 4 give a span of 3, so n 9
// loses (9 - 4 + 2) / 3 = 2 spans and becomes 3. A frame already current changes nothing. The next
// frame, used for blending, wraps to the other end of the range.
void Animation::SetFrame(int n) {
    if (_frameCount < 1 || _lastFrame < _firstFrame) {
        return;
    }
    // Indices below an atlas sub-range count from its start.
    if (HasSheetRange() && n < _sheetFirst) {
        n += _sheetFirst;
    }
    // Wrapped into the range in whole turns, without a loop.
    const int span = _lastFrame - _firstFrame + 1;
    if (n < _firstFrame) {
        n += ((_firstFrame - n + span - 1) / span) * span;
    } else if (n > _lastFrame) {
        n -= ((n - _lastFrame + span - 1) / span) * span;
    }
    if (n == _currentFrame) {
        return;
    }
    int next = n + _direction;
    if (next > _lastFrame) {
        next = _firstFrame;
    } else if (next < _firstFrame) {
        next = _lastFrame;
    }
    _currentFrame = n;
    if (_texture) {
        _uvRect = CellRect(n);
        if (_alphaBlend != 0) {
            _nextUvRect = CellRect(next);
        }
    } else if (_sheet && _frames.empty()) {
        _framePart = _sheet->GetTextureByIndex(n);
        if (_alphaBlend != 0) {
            _nextFramePart = _sheet->GetTextureByIndex(next);
        }
    }
}

// Cells fill the texture row by row from its top, and v counts from the bottom. On a 256x128
// texture with 64x64 cells, 4 cells per row, so n 5 is column 1, row 1: x from 0.25 to 0.5, y from
// 0 to 0.5.
FRect Animation::CellRect(int n) const {
    const int width = _texture->GetWidth();
    const int height = _texture->GetHeight();
    if (_frameWidth <= 0 || _frameHeight <= 0 || width <= 0 || height <= 0) {
        return FRect(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // A frame wider than the texture still takes a row of its own.
    const int cells = std::max(1, width / _frameWidth);
    const int column = n % cells;
    const int row = n / cells;
    const float xStart = float(column * _frameWidth) / float(width);
    const float yEnd = 1.0f - float(row * _frameHeight) / float(height);
    return FRect(xStart, xStart + _uvWidth, yEnd - _uvHeight, yEnd);
}

// One kind of source per animation, in order of precedence: the texture, then frame files (only
// the first _frameCount of them), then the atlas.
std::vector<Resource*> Animation::Sources() const {
    std::vector<Resource*> sources;
    if (_texture) {
        sources.push_back(_texture.get());
    } else if (!_frames.empty()) {
        const size_t count = std::min(_frames.size(), size_t(std::max(_frameCount, 0)));
        for (size_t i = 0; i < count; ++i) {
            sources.push_back(_frames[i].get());
        }
    } else if (_sheet) {
        sources.push_back(_sheet.get());
    }
    return sources;
}

// Sources begin their use only when the animation changes from unloaded to loaded, and Unload ends
// it only on the reverse. The source and frame count must stay the same in between, so that each
// EndUse matches a BeginUse.
void Animation::Load(int mode) {
    if (!_is_loaded) {
        for (Resource* source : Sources()) {
            source->BeginUse(mode);
        }
    }
    Resource::Load(mode);
}

void Animation::Unload(int mode) {
    if (_is_loaded) {
        for (Resource* source : Sources()) {
            source->EndUse(mode);
        }
    }
    Resource::Unload(mode);
}

void Animation::OnLoadRequested(ResourceLoadManager& manager) {
    for (Resource* source : Sources()) {
        manager.RequestLoad(source);
    }
}

void Animation::OnUnloadRequested(ResourceLoadManager& manager) {
    for (Resource* source : Sources()) {
        manager.RequestUnload(source);
    }
}

// Counts this object, its id and the frame pointer array, not the sources' own memory.
int Animation::GetMemoryInUse() const {
    return int(sizeof(*this) + _id.capacity() + sizeof(Texture::HardPtr) * _frames.capacity());
}

}  // namespace Render

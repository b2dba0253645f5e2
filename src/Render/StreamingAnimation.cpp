// Streaming animations: reading the element, the shared provider and frame-texture
// caches, the playback values and loading through the provider.
#include "Render/StreamingAnimation.h"

#include <exception>
#include <map>
#include <mutex>
#include <utility>

#include "Core/Log.h"
#include "Core/ResourceFactory.h"
#include "Core/StreamingAnimationLoader.h"
#include "File/Path.h"
#include "IO/VirtualFileSystem.h"
#include "Utils/Checks.h"
#include "Utils/Str.h"
#include "Utils/utils.h"

namespace Render {

namespace {

// Frames per second before the provider's factor when the element gives none.
constexpr float kDefaultFps = 24.0f;

// Remembers the provider of every path without keeping it alive.
struct ProviderCache {
    // The lock guards providers; FindProvider holds it for the whole lookup and creation.
    std::mutex lock;
    // Entries are never erased: an expired weak_ptr stays until FindProvider replaces it with a
    // new provider.
    std::map<std::string, std::weak_ptr<Detail::AnimationDataProvider>> providers;
};

ProviderCache& Providers() {
    static ProviderCache cache;
    return cache;
}

// Frame textures by (width, height). Never destroyed: the textures are meant to stay
// for the life of the program, and must not be released after the render device.
struct FrameTextureCache {
    std::mutex lock;
    std::map<std::pair<int, int>, Texture::HardPtr> textures;
};

FrameTextureCache& FrameTextures() {
    // The cache is allocated with new and never deleted, so no destructor runs for it at exit.
    static FrameTextureCache* cache = new FrameTextureCache;
    return *cache;
}

// path has no extension. An "_anim/index.xml" or ".anim" file selects AnimDataProvider, and a
// ".xml" file selects SheetDataProvider. Otherwise an empty pointer is returned after the Assert.
// If Halt returns after a ReadIndex failure, the provider is still returned.
std::shared_ptr<Detail::AnimationDataProvider> CreateProvider(const std::string& path) {
    IO::VirtualFileSystem& vfs = IO::VirtualFileSystem::Instance();
    std::shared_ptr<Detail::AnimationDataProvider> provider;
    if (vfs.FileExists(path + "_anim/index.xml") || vfs.FileExists(path + ".anim")) {
        provider.reset(new AnimDataProvider(path));
    } else if (vfs.FileExists(path + ".xml")) {
        provider.reset(new SheetDataProvider(path));
    } else {
        Assert(false);
        return provider;
    }
    try {
        provider->ReadIndex();
    } catch (const std::exception& e) {
        Halt(e.what());
    }
    return provider;
}

}  // namespace

// All animations that ask for the same size share one texture; each call wraps it in a new
// Framebuffer. A size below 1 gives null.
boost::intrusive_ptr<Framebuffer> SharedFramebuffer(int width, int height) {
    if (width < 1 || height < 1) {
        return nullptr;
    }
    FrameTextureCache& cache = FrameTextures();
    // The lock is held while the texture is built, so two threads asking for one size cannot both
    // create it.
    std::lock_guard<std::mutex> guard(cache.lock);
    Texture::HardPtr& texture = cache.textures[std::make_pair(width, height)];
    if (!texture) {
        // The width and height are narrowed to uint16_t for the image, so they must fit in 16
        // bits.
        Image image{uint16_t(width), uint16_t(height)};
        image.components = 4;
        image.pixelType = EnginePixelType::RGBA8888;
        image.hasAlpha = true;
        image.data = Image::Allocate(image.PixelBytes(), true);
        texture = resourceFactory->CreateTexture("");
        texture->pixelType = EnginePixelType::RGBA8888;
        texture->SetImage(image);
        // A player writes frames into the pixel copy and uploads it again.
        texture->SetReleaseImageAfterUpload(false);
        texture->BeginUse(ResourceLoadMode::Sync);
    }
    return new Framebuffer(texture.get());
}

StreamingAnimation::StreamingAnimation(const Xml::Element* element) {
    _id = Xml::GetStringAttribute(element, "id");
    std::string path = Xml::GetStringAttribute(element, "path");
    Path::Validate(path, "");
    _path = Str::NormalizeSlashes(path);

    // Without a provider, the size, frame count and fps factor keep their member defaults.
    FindProvider();
    if (_provider) {
        _fpsFactor = _provider->GetFpsFactor();
        _frameWidth = _provider->GetFrameWidth();
        _frameHeight = _provider->GetFrameHeight();
        _textureWidth = _provider->GetTextureWidth();
        _textureHeight = _provider->GetTextureHeight();
        _frameCount = _provider->GetFrameCount();
        _innerOffset = _provider->GetInnerOffset();
    }
    _framebuffer = SharedFramebuffer(_textureWidth, _textureHeight);

    _firstFrame = 0;
    // With no frames this is -1, and the frame block below is skipped.
    _lastFrame = _frameCount - 1;
    bool hasPlayback = false;
    for (const Xml::Element* child = element != nullptr ? element->first_node() : nullptr;
         child != nullptr; child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element) {
            continue;
        }
        // ReadFrames clamps against _frameCount, which is already read by this point.
        const std::string name = child->name();
        if (name == "playback") {
            hasPlayback = true;
            ReadPlayback(child);
        } else if (name == "frames") {
            ReadFrames(child);
        }
    }
    if (!hasPlayback) {
        _flags |= AnimationFlags::Loop;
        // Defaults to looping at 24 fps scaled by the provider's factor: a factor of 2 gives 1/48
        // s per frame.
        _frameTime = (1.0f / kDefaultFps) / _fpsFactor;
    }

    _direction = (_flags & AnimationFlags::Backward) != 0 ? -1 : 1;
    if (_frameCount > 0) {
        if (_lastFrame < _firstFrame) {
            WriteWarning("Streaming animation '" + _id + "': last frame " +
                         utils::ToString(_lastFrame) + " lies before first frame " +
                         utils::ToString(_firstFrame) + "; only the first is played");
            _lastFrame = _firstFrame;
        }
        // Both ends lie within the frames now, so the start is the end the animation
        // plays from.
        const int start = _direction < 0 ? _lastFrame : _firstFrame;
        if (start != _currentFrame) {
            _currentFrame = start;
            _dirty = true;
        }
    }
    _loader = new StreamingAnimationLoader();
}

StreamingAnimation::~StreamingAnimation() {
    // RemoveUser is called only when LoadData added this animation as a user.
    if (_usesProvider) {
        _provider->RemoveUser();
    }
}

// Reuses a live provider for the path, or creates one and remembers it. Creating under the lock
// keeps two animations of one path from building two providers. A failed creation stores nothing,
// so a later animation tries again.
void StreamingAnimation::FindProvider() {
    ProviderCache& cache = Providers();
    std::lock_guard<std::mutex> guard(cache.lock);
    auto found = cache.providers.find(_path);
    if (found != cache.providers.end()) {
        _provider = found->second.lock();
        if (_provider) {
            return;
        }
    }
    _provider = CreateProvider(_path);
    if (_provider) {
        cache.providers[_path] = _provider;
    }
}

// Flags are only added here, never cleared. A missing loop attribute counts as true. With fps 30
// and factor 1, _frameTime is about 0.0333 s.
void StreamingAnimation::ReadPlayback(const Xml::Element* playback) {
    utils::ReadBoolAttribute(playback, "play", _play);
    bool forward = true;
    if (utils::ReadBoolAttribute(playback, "forward", forward) && !forward) {
        _flags |= AnimationFlags::Backward;
    }
    bool pingPong = false;
    if (utils::ReadBoolAttribute(playback, "pingpong", pingPong) && pingPong) {
        _flags |= AnimationFlags::PingPong;
    }
    if (Xml::GetBoolAttributeOr(playback, "loop", true)) {
        _flags |= AnimationFlags::Loop;
    }
    float fps = kDefaultFps;
    Xml::TryGetAttributeFloat(playback, "fps", fps);
    _frameTime = (1.0f / fps) / _fpsFactor;
}

void StreamingAnimation::ReadFrames(const Xml::Element* frames) {
    int first = 0;
    if (Xml::TryGetIntAttribute(frames, "first", first)) {
        // An out-of-range first falls back to 0 and an out-of-range last to the final frame. With
        // 10 frames, first 12 gives 0 and last 12 gives 9.
        _firstFrame = (first < 0 || first > _frameCount - 1) ? 0 : first;
    }
    int last = 0;
    if (Xml::TryGetIntAttribute(frames, "last", last)) {
        _lastFrame = (last < 0 || last > _frameCount - 1) ? _frameCount - 1 : last;
    }
}

int StreamingAnimation::GetMemoryInUse() const {
    // The provider is shared, so its memory is counted again in every animation that uses it.
    int bytes = int(sizeof(*this) + _path.capacity() + _id.capacity());
    if (_provider) {
        bytes += _provider->GetMemoryInUse();
    }
    return bytes;
}

void StreamingAnimation::LoadData() {
    // _usesProvider keeps the user count from rising twice for one animation.
    if (_provider && !_usesProvider) {
        _provider->AddUser();
        _usesProvider = true;
    }
}

void StreamingAnimation::UnloadData() {
    if (_usesProvider) {
        _provider->RemoveUser();
        _usesProvider = false;
    }
    // Frees the shared frame texture's pixel copy and marks the frame dirty.
    if (_framebuffer && _framebuffer->GetTexture() != nullptr) {
        _framebuffer->GetTexture()->ReleaseImageData();
    }
    _dirty = true;
}

}  // namespace Render

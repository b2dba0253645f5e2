// Render::StreamingAnimation: a resource for long frame animations whose frames stay
// compressed (a ".anim" zip package or an "_anim/" folder of colour and alpha JPEG
// pairs with an "index.xml") or in one atlas image, instead of taking one texture
// per frame.
//
// The frames are reached through a data provider shared by every animation of the
// same path; a cache remembers providers without keeping them alive. Every
// animation whose frames need the same texture size shares one frame texture,
// reached through a Render::Framebuffer; frame textures stay for the life of the
// program. Loading opens the provider (its decoding step may run on a worker
// thread), unloading gives it up (the last animation to leave closes it) and
// drops the frame texture's pixel copy.
// The animation carries the playback description (range, frame time, direction,
// looping, ping-pong, playing flag) for a player; nothing here advances it.
// Construction runs on the main thread. Depends on the resource base and its
// loader, the data providers, the textures, the resource factory, the virtual file
// system and the XML reader.
#pragma once

#include <memory>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "Core/Resource.h"
#include "RefCounter.h"
#include "Render/AnimationDataProvider.h"
#include "Render/AnimationFlags.h"
#include "Render/Texture.h"
#include "Utils/IPoint.h"
#include "Utils/Xml.h"

namespace Render {

// Holds the frame texture that an animation shows its frames in.
class Framebuffer : public RefCounter {
public:
    explicit Framebuffer(Texture* texture) : _texture(texture) {}
    Texture* GetTexture() const { return _texture.get(); }

private:
    Texture::HardPtr _texture;
};

class StreamingAnimation : public Resource {
public:
    typedef boost::intrusive_ptr<StreamingAnimation> HardPtr;

    // Reads an "animation" element of a "StreamingAnimations" section: "id", "path"
    // (without extension) and the children "playback" and "frames".
    explicit StreamingAnimation(const Xml::Element* element);
    ~StreamingAnimation() override;

    const std::string& GetName() const override { return _id; }
    // The strings, the provider's memory (counted by every animation that shares it)
    // and the object itself.
    int GetMemoryInUse() const override;

    // Opens the provider for this animation; the loader's decoding step.
    void LoadData();
    // Gives up this animation's use of the provider, which closes when no other
    // loaded animation uses it, and drops the frame texture's pixel copy, for every
    // animation that shares it.
    void UnloadData();

    const std::string& GetPath() const { return _path; }
    int GetFrameWidth() const { return _frameWidth; }
    int GetFrameHeight() const { return _frameHeight; }
    int GetTextureWidth() const { return _textureWidth; }
    int GetTextureHeight() const { return _textureHeight; }
    int GetFrameCount() const { return _frameCount; }
    int GetCurrentFrame() const { return _currentFrame; }
    int GetFirstFrame() const { return _firstFrame; }
    int GetLastFrame() const { return _lastFrame; }
    bool IsPlaying() const { return _play; }
    // Seconds per frame, the provider's frame-rate factor applied.
    float GetFrameTime() const { return _frameTime; }
    float GetFpsFactor() const { return _fpsFactor; }
    // +1 forward, -1 backward.
    int GetDirection() const { return _direction; }
    // AnimationFlags bits.
    int GetFlags() const { return _flags; }
    // True while the frame texture does not show the current frame.
    bool IsDirty() const { return _dirty; }
    const IPoint& GetInnerOffset() const { return _innerOffset; }
    // Null when the animation has no frames.
    Framebuffer* GetFramebuffer() const { return _framebuffer.get(); }
    // Null when no provider data was found for the path.
    Detail::AnimationDataProvider* GetProvider() const { return _provider.get(); }

private:
    // The shared provider of the path: a live one from the cache, else a new one.
    void FindProvider();
    void ReadPlayback(const Xml::Element* playback);
    void ReadFrames(const Xml::Element* frames);

    std::string _id;
    std::string _path;
    int _frameWidth = 0;
    int _frameHeight = 0;
    int _textureWidth = 0;
    int _textureHeight = 0;
    int _frameCount = 0;
    int _currentFrame = 0;
    int _firstFrame = 0;
    int _lastFrame = 0;
    bool _play = true;
    float _frameTime = 0.0f;
    float _fpsFactor = 1.0f;
    int _direction = 1;
    int _flags = 0;
    bool _dirty = true;
    IPoint _innerOffset;
    boost::intrusive_ptr<Framebuffer> _framebuffer;
    std::shared_ptr<Detail::AnimationDataProvider> _provider;
    // This animation counts among the provider's users (from its decoding step until
    // it is unloaded or destroyed; a cancelled load keeps it until then).
    bool _usesProvider = false;
};

// The frame texture holder for a texture size: the shared texture when one of that
// size exists, else a new blank RGBA texture, uploaded at once and kept for the life
// of the program. A size below 1 has no frame texture (null).
boost::intrusive_ptr<Framebuffer> SharedFramebuffer(int width, int height);

}  // namespace Render

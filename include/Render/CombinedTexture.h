// Render::CombinedTexture: an image that comes with a "_pc" companion image. Two inner
// textures, the main image and the companion, are loaded, uploaded and released
// together and bound to channels 0 and 1, where the device draws them combined. The
// combined texture itself never holds a GPU texture; the settings of a texture
// element apply to it, while the inner textures keep their defaults.
// The decoding step may run on a worker thread and decodes both images apart from
// the inner textures, which take them on the main thread; upload, release and
// binding run on the main thread.
// Depends on the texture.
#pragma once

#include <string>

#include "Render/Texture.h"
#include "Utils/Checks.h"

namespace Render {

class CombinedTexture : public Texture {
public:
    typedef boost::intrusive_ptr<CombinedTexture> HardPtr;

    CombinedTexture();
    ~CombinedTexture() override;

    // Its own count, the two inner textures' and the companion's share.
    int GetMemoryInUse() const override;
    // The companion's hit test.
    bool IsTransparentAt(int x, int y) const override;
    // Decodes the main image (never with a mask) and the companion.
    std::unique_ptr<DecodedImage> DecodeImage(const std::string& path,
                                              bool withMask) const override;
    // The inner textures take their images; the sizes and prescale become the main
    // image's.
    void TakeDecodedImage(std::unique_ptr<DecodedImage> decoded) override;
    // A combined texture is always read from its two files.
    void SetImage(const Image&) override { Assert(false); }
    void ReleaseImageData() override;
    // Uploads both; from then on the inner textures count as loaded, so binding them
    // neither decodes nor uploads them again.
    void Upload(bool releaseImage) override;
    // Releases both GPU textures and the inner textures' loaded marks.
    void DestroyGpuTexture() override;
    void ResetGpuState() override;

    // Binds the main image to channel 0 and the companion to channel 1; only
    // channel 0 without draw flags is accepted. A combined texture that nobody began
    // to use is loaded first, as the device does for plain textures.
    void Bind(int channel = 0, int drawFlags = 0) override;
    int GetKind() const override { return BindableKind::CombinedTexture; }

    Texture* GetMain() const { return _first.get(); }
    Texture* GetCompanion() const { return _second.get(); }

    // The companion image path: the main path without extension and "_pc".
    std::string companionPath;

private:
    Texture::HardPtr _first;
    Texture::HardPtr _second;
};

}  // namespace Render

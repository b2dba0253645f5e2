// Combined textures: both images decoded, uploaded, released and bound together.
#include "Render/CombinedTexture.h"

#include "Core/Log.h"

namespace Render {

namespace {

// Both images of a combined texture, decoded.
struct CombinedDecodedImage : DecodedImage {
    // Goes to _first in TakeDecodedImage.
    std::unique_ptr<DecodedImage> main;
    // Goes to _second in TakeDecodedImage.
    std::unique_ptr<DecodedImage> companion;
};

}  // namespace

// The main image is held by _first and the companion image by _second; this object forwards
// decoding, upload, release and binding to both of them.
CombinedTexture::CombinedTexture() : _first(new Texture()), _second(new Texture()) {}

CombinedTexture::~CombinedTexture() {}

int CombinedTexture::GetMemoryInUse() const {
    // Adds this object's own base usage, a fixed 32, and the usage of both inner textures.
    return Texture::GetMemoryInUse() + 32 + _first->GetMemoryInUse() + _second->GetMemoryInUse();
}

// Only the companion image decides transparency; the main image is not consulted.
bool CombinedTexture::IsTransparentAt(int x, int y) const {
    return _second->IsTransparentAt(x, y);
}

// The flag argument is ignored; the main image is always decoded with false and the companion with
// true. An empty imagePath falls back to this texture's own path, but the companion always comes
// from companionPath.
std::unique_ptr<DecodedImage> CombinedTexture::DecodeImage(const std::string& imagePath,
                                                           bool) const {
    std::unique_ptr<CombinedDecodedImage> both(new CombinedDecodedImage);
    both->main = _first->DecodeImage(imagePath.empty() ? path : imagePath, false);
    both->companion = _second->DecodeImage(companionPath, true);
    return both;
}

void CombinedTexture::TakeDecodedImage(std::unique_ptr<DecodedImage> decoded) {
    // Anything that is not a CombinedDecodedImage is taken by the base class as this texture's own
    // image, and the inner textures are left untouched.
    CombinedDecodedImage* both = dynamic_cast<CombinedDecodedImage*>(decoded.get());
    if (both == nullptr) {
        // A blank image of the texture's own.
        Texture::TakeDecodedImage(std::move(decoded));
        return;
    }
    _first->TakeDecodedImage(std::move(both->main));
    _second->TakeDecodedImage(std::move(both->companion));
    // The sizes, alpha flag, prescale and rectangle are copied from the main image, so callers of
    // this texture see the main image's dimensions; the narrowing casts to int16_t assume that
    // those values fit.
    image.width = _first->image.width;
    image.height = _first->image.height;
    image.hasAlpha = _first->image.hasAlpha;
    _prescaleX = _first->GetPrescaleX();
    _prescaleY = _first->GetPrescaleY();
    _rect_width = int16_t(_first->GetRectWidth());
    _rect_height = int16_t(_first->GetRectHeight());
    _bitmap_width = int16_t(_first->GetWidth());
    _bitmap_height = int16_t(_first->GetHeight());
}

// Releases only the inner textures' data, not the base class's own image.
void CombinedTexture::ReleaseImageData() {
    _first->ReleaseImageData();
    _second->ReleaseImageData();
}

// Both textures are uploaded first; only then are both marked loaded.
void CombinedTexture::Upload(bool releaseImage) {
    _first->Upload(releaseImage);
    _second->Upload(releaseImage);
    SetLoadedMark(*_first, true);
    SetLoadedMark(*_second, true);
}

// Mirrors Upload: both GPU textures are destroyed, then both loaded marks are cleared.
void CombinedTexture::DestroyGpuTexture() {
    _first->DestroyGpuTexture();
    _second->DestroyGpuTexture();
    SetLoadedMark(*_first, false);
    SetLoadedMark(*_second, false);
}

// Resets the base state as well as both inner textures.
void CombinedTexture::ResetGpuState() {
    Texture::ResetGpuState();
    _first->ResetGpuState();
    _second->ResetGpuState();
}

void CombinedTexture::Bind(int channel, int drawFlags) {
    // Only channel 0 and drawFlags 0 are supported; other values fail the assertion and are forced
    // to 0.
    if (channel != 0) {
        Assert(false);
        channel = 0;
    }
    if (drawFlags != 0) {
        Assert(false);
        drawFlags = 0;
    }
    // The inner textures cannot load themselves: only this texture knows both paths.
    if (IsLoaded() || IsLoading()) {
        // A load that is already finished or under way is waited for; otherwise the texture is
        // loaded synchronously after the warning.
        WaitForLoading();
    } else {
        WriteWarning("Bind without BeginUse texture path=" + path + ", id=" + textureID);
        BeginUse(ResourceLoadMode::Sync);
    }
    // The main image takes the requested channel and the companion takes the next one with flag 1,
    // so the pair occupies channels 0 and 1.
    _first->Bind(channel, drawFlags);
    _second->Bind(channel + 1, 1);
}

}  // namespace Render

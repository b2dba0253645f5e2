// Render::Bindable: anything the render device can bind to a texture channel
// (textures, cube and volume textures, render targets), with the sampler state the
// device applies when it binds the object.
// Depends on RefCounter only.
#pragma once

#include <cstdint>

#include "RefCounter.h"

namespace Render {

// What GetKind answers; the device picks the GL target from it.
namespace BindableKind {
constexpr int Texture = 0;
constexpr int CubeTexture = 1;
constexpr int VolumeTexture = 2;
constexpr int Target = 3;
constexpr int PartialTexture = 4;
constexpr int CombinedTexture = 5;
}  // namespace BindableKind

// Sampler filtering and address modes.
namespace TextureFilter {
constexpr uint8_t Nearest = 0;
constexpr uint8_t Linear = 1;
}  // namespace TextureFilter
namespace TextureAddress {
constexpr uint8_t Repeat = 0;
constexpr uint8_t Clamp = 1;
}  // namespace TextureAddress

class Bindable : public virtual RefCounter {
public:
    ~Bindable() override = default;

    // True while no GPU texture is held.
    virtual bool IsEmpty() const = 0;
    virtual void Bind(int channel = 0, int drawFlags = 0) = 0;
    // The GL name.
    virtual unsigned GetHandle() const = 0;
    virtual int GetKind() const = 0;

    uint8_t GetFilter() const { return _filtering; }
    uint8_t GetAddressMode() const { return _addressMode; }
    // Each setter marks the state changed, so the next bind applies it.
    void SetFilter(uint8_t filtering) {
        _filtering = filtering;
        _filteringChanged = true;
    }
    void SetAddressMode(uint8_t addressMode) {
        _addressMode = addressMode;
        _addressModeChanged = true;
    }

    // Read and cleared by the device when it applies the state to the bound object.
    uint8_t _filtering = TextureFilter::Linear;
    uint8_t _addressMode = TextureAddress::Clamp;
    bool _filteringChanged = true;
    bool _addressModeChanged = true;
};

}  // namespace Render

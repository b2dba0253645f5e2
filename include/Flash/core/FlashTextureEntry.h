// FlashTextureEntry: one texture that the library registry loaded for an SWL
// library, with the size and image region through which symbols turn their
// normalised texture coordinates into the texture's own.
//
// The registry keeps the entries of a library in a list whose elements never
// move, because the library and its symbols keep pointers to them; the entry holds
// one use of its texture while it is in that list.
// Main thread only. Depends on nothing (the texture is only named).
#pragma once

#include <functional>
#include <string>

namespace Render {
class Texture;
}

struct FlashTextureEntry {
    Render::Texture* texture = nullptr;
    // The texture's drawable size in pixels (0 when its image could not be loaded).
    float width = 0.0f;
    float height = 0.0f;
    // The image area in texture pixels.
    float top = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// What a library calls, while it is being opened, for each texture path it names;
// the answer stays valid for the library's life.
using SwlTextureCallback = std::function<FlashTextureEntry&(const std::string& path)>;

// ResourceFactory: makes the resources that resource descriptions and other parts
// of the engine ask for. CreateTexture decides which texture class an image path
// needs. The program's factory is reached through resourceFactory.
// Depends on the texture classes.
#pragma once

#include <string>

namespace Render {
class Texture;
}

class ResourceFactory {
public:
    virtual ~ResourceFactory() = default;

    // A new, unregistered texture for the image path (path kept as given); the
    // caller registers it. A path whose name without extension followed by "_pc"
    // names an image gets a combined texture with that companion.
    virtual Render::Texture* CreateTexture(const std::string& path);
};

// The program's factory; a built-in one until the application installs its own.
extern ResourceFactory* resourceFactory;

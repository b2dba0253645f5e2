// ResourceFactory: turns resource description files into registered resources and
// makes the resources that other parts of the engine ask for. CreateTexture decides
// which texture class an image path needs. The program's factory is reached through
// resourceFactory; the application installs its own when it is constructed.
//
// A description file has the root "Resources" whose children are sections ("group",
// "upload" and "basePath" give defaults for their elements); every element of a
// section describes one resource. Each resource is registered, filed into its groups
// and, by the upload rule, put in deferred use; the application's loading step runs
// after every element, so that loading progresses while a long file is read.
//
// Main thread only. Depends on the resource manager and groups, the load manager,
// the application services (the loading step), the XML and path helpers, and the
// resource classes it makes.
#pragma once

#include <string>

namespace Render {
class Texture;
}

class ResourceFactory {
public:
    virtual ~ResourceFactory() = default;

    // Reads the file and creates, registers and groups its resources. Problems are
    // reported; the reading goes on where it can, and what was created stays.
    virtual void LoadResources(const std::string& fileName);

    // Registers a text style and a text resource for every text field of an SWL
    // movie clip (path: a library name, a dot and the clip's symbol name), named
    // after the field; only warnings report problems. The clips are read by the
    // display list, which sits above the resource model and installs its reader
    // (SetSwlFontsReader); without one every path "is not a MovieClip".
    virtual void LoadFontsSwl(const std::string& path);

    // A new, unregistered texture for the image path (path kept as given); the
    // caller registers it. A path whose name without extension followed by "_pc"
    // names an image gets a combined texture with that companion.
    virtual Render::Texture* CreateTexture(const std::string& path);
};

// What ResourceFactory::LoadFontsSwl runs: the display list's reader of text
// fields from SWL clips, installed during static set-up (null: none).
using SwlFontsReader = void (*)(const std::string& path);
void SetSwlFontsReader(SwlFontsReader reader);

// The program's factory; a built-in one until the application installs its own.
extern ResourceFactory* resourceFactory;
// The factory resourceFactory points at while no application has installed one.
ResourceFactory* BuiltInResourceFactory();

// Bytes in use by the resources registered as textures (partial and combined ones
// included), in total or of the members of one resource group (0 for a group that is
// not registered).
unsigned GetTextureMemoryInUse();
unsigned GetTextureMemoryInUseByGroup(const std::string& groupName);
// The same for the resources registered as streaming animations.
unsigned GetStreamingAnimationMemoryInUse();
unsigned GetStreamingAnimationMemoryInUseByGroup(const std::string& groupName);

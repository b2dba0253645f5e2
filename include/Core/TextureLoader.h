// TextureLoader: decodes a texture's image (on a worker thread in the background
// load modes) apart from the texture, hands it to the texture and uploads it on the
// main thread, and releases the GPU texture on unload.
// Depends on ResourceLoader.
#pragma once

#include <memory>

#include "Core/ResourceLoader.h"

namespace Render {
struct DecodedImage;
}

// Loader of Render::Texture and its partial and combined kinds.
class TextureLoader : public ResourceLoader {
public:
    TextureLoader();
    ~TextureLoader() override;

    void LoadData(Resource* resource) override;
    void FinishLoad(Resource* resource) override;
    void UnloadData(Resource* resource) override;

protected:
    void OnLoadDropped() override;

private:
    // What the decoding step made, until the finishing step hands it to the texture:
    // written by the decoding step, read only after the job has ended.
    std::unique_ptr<Render::DecodedImage> _decoded;
};

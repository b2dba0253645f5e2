// Loading a streaming animation: its provider is opened and closed.
#include "Core/StreamingAnimationLoader.h"

#include "Render/StreamingAnimation.h"
#include "Utils/Checks.h"

namespace {

// Casts a resource handed to this loader to a streaming animation. A resource of another type
// fails the check and yields null, which each caller below then skips.
Render::StreamingAnimation* AsAnimation(Resource* resource) {
    Render::StreamingAnimation* anim = dynamic_cast<Render::StreamingAnimation*>(resource);
    Assert(anim != NULL);
    return anim;
}

}  // namespace

void StreamingAnimationLoader::LoadData(Resource* resource) {
    if (Render::StreamingAnimation* anim = AsAnimation(resource)) {
        anim->LoadData();
    }
}

// Only checks the resource's type; the animation itself is not touched at this stage.
void StreamingAnimationLoader::FinishLoad(Resource* resource) {
    AsAnimation(resource);
}

void StreamingAnimationLoader::UnloadData(Resource* resource) {
    if (Render::StreamingAnimation* anim = AsAnimation(resource)) {
        anim->UnloadData();
    }
}

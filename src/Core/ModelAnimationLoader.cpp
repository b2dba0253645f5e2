// Loading a model animation: its meshes are prepared and released.
#include "Core/ModelAnimationLoader.h"

#include "SceneGraph/ModelAnimation.h"
#include "Utils/Checks.h"

namespace {

Render::ModelAnimation* AsModelAnimation(Resource* resource) {
    Render::ModelAnimation* animation = dynamic_cast<Render::ModelAnimation*>(resource);
    Assert(animation != NULL);
    return animation;
}

}  // namespace

void ModelAnimationLoader::LoadData(Resource*) {
    // The model was read when the resource was made; nothing runs in the background.
}

void ModelAnimationLoader::FinishLoad(Resource* resource) {
    if (Render::ModelAnimation* animation = AsModelAnimation(resource)) {
        Render::ModelAnimation::ForEachMesh(
            animation->GetModel(), [](const SceneGraph::Mesh::HardPtr& mesh) { mesh->Prepare(); });
    }
}

void ModelAnimationLoader::UnloadData(Resource* resource) {
    if (Render::ModelAnimation* animation = AsModelAnimation(resource)) {
        Render::ModelAnimation::ForEachMesh(
            animation->GetModel(), [](const SceneGraph::Mesh::HardPtr& mesh) { mesh->Release(); });
    }
}

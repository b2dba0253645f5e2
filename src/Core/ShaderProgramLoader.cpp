// Loading and unloading shader programs. Depends on Render::ShaderProgram.
#include "Core/ShaderProgramLoader.h"

#include <stdexcept>
#include <string>

#include "Render/ShaderProgram.h"
#include "Utils/Checks.h"

void ShaderProgramLoader::LoadData(Resource* resource) {
    Render::ShaderProgram* shader = dynamic_cast<Render::ShaderProgram*>(resource);
    Assert(shader != NULL);
}

void ShaderProgramLoader::FinishLoad(Resource* resource) {
    Render::ShaderProgram* shader = dynamic_cast<Render::ShaderProgram*>(resource);
    Assert(shader != NULL);
    if (shader == NULL) {
        return;
    }
    std::string error;
    if (!shader->Rebuild(error)) {
        // The load fails as a whole and is reported once, with the build's message.
        throw std::runtime_error(error);
    }
}

void ShaderProgramLoader::UnloadData(Resource* resource) {
    Render::ShaderProgram* shader = dynamic_cast<Render::ShaderProgram*>(resource);
    Assert(shader != NULL);
    if (shader != NULL) {
        shader->Release();
    }
}

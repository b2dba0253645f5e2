// The loader of shader-program resources. Everything is done on the main thread in
// the finishing step, which builds the program from its stored parts; a program
// that fails to build is reported as a failed load and stays unloaded.
// Depends on ResourceLoader and Render::ShaderProgram.
#pragma once

#include "Core/ResourceLoader.h"

class ShaderProgramLoader : public ResourceLoader {
public:
    // Only checks that there is a program: GL work cannot run on a worker.
    void LoadData(Resource* resource) override;
    void FinishLoad(Resource* resource) override;
    void UnloadData(Resource* resource) override;
};

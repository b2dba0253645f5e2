// The sources of the device's built-in shader programs.
#pragma once

#include "Render/RenderDeviceGLES2.h"

namespace Render {

const char* BuiltInVertexSource(BuiltInProgram which);
const char* BuiltInFragmentSource(BuiltInProgram which);

}  // namespace Render

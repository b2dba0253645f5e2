// Shader programs described in resource description files.
// Depends on the GLES2 program, its loader, the render device and the path helpers.
#include "Core/ShaderProgramLoader.h"
#include "File/Path.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/ShaderProgramGLES2.h"

namespace Render {

// Builds a GLES2 shader program from a description element: the program is named by "id", its
// vertex and fragment parts are the "vs" and "ps" paths joined to the parent section's "basePath",
// it gets a ShaderProgramLoader, and each "define" child's text becomes a define in document
// order. A null element asserts and yields null, as does a device for which either feature check
// reports false; with no device, the checks are skipped.
ShaderProgram* CreateShaderProgram(const Xml::Element* element) {
    if (element == nullptr) {
        Assert(element != nullptr);
        return nullptr;
    }
    if (device != nullptr &&
        (!device->IsFeatureSupportedEx(0, 0) || !device->IsFeatureSupported(0, 0))) {
        return nullptr;
    }
    ShaderProgram* program = new ShaderProgramGLES2(Xml::GetStringAttributeOr(element, "id", ""));

    std::string basePath;
    const Xml::Element* section = element->parent();
    if (section != nullptr && section->type() == rapidxml::node_element) {
        basePath = Xml::GetStringAttributeOr(section, "basePath", "");
    }
    program->SetParts(Path::Combine(basePath, Xml::GetStringAttributeOr(element, "vs", "")),
                      Path::Combine(basePath, Xml::GetStringAttributeOr(element, "ps", "")), false);
    program->SetLoader(new ShaderProgramLoader());

    for (const Xml::Element* define = element->first_node("define"); define != nullptr;
         define = define->next_sibling("define")) {
        program->AddDefine(std::string(define->value(), define->value_size()));
    }
    return program;
}

}  // namespace Render

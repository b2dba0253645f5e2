// Render::ShaderProgram: a named shader-program resource built from a vertex and
// a fragment source of the OpenGL ES Shading Language, each compiled behind the
// program's define lines. The parts are either two file paths (".vsh" and ".fsh"
// appended to names without an extension, read through the virtual file system)
// or two source texts. The render device builds its built-in programs from texts;
// resource descriptions name programs by their files, which ShaderProgramLoader
// loads on the main thread. Render::ShaderProgramGLES2 is the implementation.
// Depends on Resource, RestorableObject, the render device and the file helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Core/Resource.h"
#include "Core/ResourceLoader.h"
#include "Render/RestorableObject.h"
#include "Utils/Xml.h"

namespace Render {

class ShaderProgram : public Resource, public RestorableObject {
public:
    explicit ShaderProgram(const std::string& name = std::string());
    ~ShaderProgram() override;

    const std::string& GetName() const override { return _name; }

    // Reads the two files and builds from them; an empty path gives an empty source.
    virtual bool LoadFromFiles(const std::string& vertexPath, const std::string& fragmentPath);
    // Compiles both sources behind the define lines and links them; failures are
    // reported with the compiler's or linker's log.
    virtual bool Build(const std::string& vertexSource, const std::string& fragmentSource) = 0;
    // Makes this the device's special shader, and ends it.
    virtual void Begin();
    virtual void End();
    // The GL program name; 0 while none is built.
    virtual unsigned GetHandle() const = 0;
    virtual bool HasUniform(const std::string& name) const = 0;
    // The number of elements of the uniform's array (1 for a uniform that is not
    // an array); 0 when the program has no such uniform.
    virtual int GetUniformArraySize(const std::string& name) const = 0;
    // Sets a uniform (or an array of them) from n values; a name the program does
    // not have is ignored.
    virtual void SetUniformInts(const std::string& name, const int32_t* values, int n) = 0;
    virtual void SetUniformFloats(const std::string& name, const float* values, int n) = 0;
    // Builds again from the stored parts.
    virtual bool Reload();
    using Resource::Reload;
    // Deletes the GL program and empties the tables.
    virtual void Release() = 0;

    // Like Reload, but a failure is handed back in error instead of being reported
    // (the loader reports it as the failure of the load).
    bool Rebuild(std::string& error);

    // The parts: file paths, or source texts when sources is set.
    void SetParts(const std::string& vertexPart, const std::string& fragmentPart, bool sources);
    const std::string& GetVertexPart() const { return _vertexPart; }
    const std::string& GetFragmentPart() const { return _fragmentPart; }
    bool HasSources() const { return _sources != 0; }
    // The loader that builds the program when the resource is used.
    void SetLoader(ResourceLoader* loader) { _loader = loader; }
    // Appends the line "#define " + text + "\n".
    void AddDefine(const std::string& text);
    const std::vector<std::string>& GetDefines() const { return _defines; }

protected:
    // Compiles and links; on failure the message with its log goes to error.
    virtual bool Compile(const std::string& vertexSource, const std::string& fragmentSource,
                         std::string& error) = 0;
    // Reads the files of two paths; an error while reading is reported and leaves
    // that source empty.
    void ReadSources(const std::string& vertexPath, const std::string& fragmentPath,
                     std::string& vertexSource, std::string& fragmentSource);
    // Keeps the resource's loaded mark equal to having a GL program.
    void SetLoaded(bool loaded) { _is_loaded = loaded; }

    std::string _name;
    std::string _vertexPart;
    std::string _fragmentPart;
    uint8_t _sources = 0;
    std::vector<std::string> _defines;
};

// A program described by a resource description's "shader" element: its "id", its
// "vs" and "ps" file parts under the section's "basePath", and one define line for
// each "define" child. Null when the device has no shaders.
ShaderProgram* CreateShaderProgram(const Xml::Element* element);

}  // namespace Render

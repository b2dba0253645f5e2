// The OpenGL ES 2.0 shader program: compiling and linking, the tables of active
// uniforms and attributes, uniform updates and pointing the attributes of a vertex
// declaration at vertices. Attributes are found by their names: "a_vertex",
// "a_color", "a_texcoord", "a_texcoord1", "a_texcoord2", "a_normal", "a_weights",
// "a_indices".
// Depends on ShaderProgram and the vertex declarations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Render/ShaderProgram.h"
#include "Render/VertexDeclaration.h"

namespace Render {

class ShaderProgramGLES2 : public ShaderProgram {
public:
    struct Entry {
        std::string name;
        int32_t location;
        int32_t type;
        int32_t size;
    };

    explicit ShaderProgramGLES2(const std::string& name = std::string());
    ~ShaderProgramGLES2() override;

    int GetMemoryInUse() const override;
    bool Build(const std::string& vertexSource, const std::string& fragmentSource) override;
    unsigned GetHandle() const override { return _program; }
    bool HasUniform(const std::string& name) const override;
    int GetUniformArraySize(const std::string& name) const override;
    void SetUniformInts(const std::string& name, const int32_t* values, int n) override;
    void SetUniformFloats(const std::string& name, const float* values, int n) override;
    void Release() override;

    void OnContextLost() override;
    void Restore() override;

    // Points every attribute the program has at base + the element's offset and
    // switches its array on; returns the locations switched on, one bit each.
    virtual uint32_t EnableAttributes(VertexDeclaration decl, const void* base);
    virtual void DisableAttributes(VertexDeclaration decl);

    // The location that a vertex-element usage feeds; -1 when the program lacks it.
    int AttributeLocation(int usage) const;
    const std::vector<Entry>& GetUniforms() const { return _uniforms; }
    const std::vector<Entry>& GetAttributes() const { return _attributes; }

protected:
    bool Compile(const std::string& vertexSource, const std::string& fragmentSource,
                 std::string& error) override;

private:
    const Entry* FindUniform(const std::string& name) const;
    int UniformCount(const std::string& name, int n, const Entry*& uniform) const;
    void ForgetProgram();

    int32_t _locations[VertexUsage::Count];
    unsigned _program = 0;
    std::vector<Entry> _attributes;
    std::vector<Entry> _uniforms;
};

}  // namespace Render

// Compiling and linking GLES2 programs, their uniform and attribute tables,
// uniform updates and vertex attribute set-up.
// Depends on the render device (a released program is forgotten by it) and the
// checks.
#include "Render/ShaderProgramGLES2.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "Render/RenderDeviceGLES2.h"
#include "Utils/Checks.h"

namespace Render {

namespace {

// The attribute each vertex-element usage feeds, by usage.
const char* const kAttributeNames[VertexUsage::Count] = {"a_vertex",    "a_normal",   "a_weights",
                                                         "a_indices",   "a_color",    "a_texcoord",
                                                         "a_texcoord1", "a_texcoord2"};

// Compiles vertex and fragment sources, each preceded by the program's define lines, links them
// into a GL program, and records every active uniform and attribute in name-sorted tables that
// later lookups search by binary search. Uniform setters find an entry, check the value count
// against the entry's type and pick the matching glUniform call; EnableAttributes and
// DisableAttributes walk a vertex declaration and bind each element whose usage maps to an active
// attribute location. Release, context loss and destruction all clear the program id and tell a
// GLES2 render device that the program was released; after a context loss, Restore rebuilds
// through Reload. Compile must find no program held, so building a second time needs Release or a
// context loss first. Log and name buffers hold kLogSize characters, so longer logs and names come
// back cut to 255 characters.
constexpr GLsizei kLogSize = 256;

// Strict name order, used both to sort the tables and by lower_bound in FindUniform; both must use
// the same ordering or lookups miss.
bool ByName(const ShaderProgramGLES2::Entry& a, const ShaderProgramGLES2::Entry& b) {
    return a.name < b.name;
}

// The components of one element of a uniform type; 0 for a type the table lacks.
int UniformComponents(GLenum type) {
    // Components per array element, used to turn a raw value count into an element count; for
    // example, 32 floats for a GL_FLOAT_MAT4 uniform make 2 elements.
    switch (type) {
        case GL_INT:
        case GL_FLOAT:
        case GL_SAMPLER_2D:
        case GL_SAMPLER_CUBE:
            return 1;
        case GL_FLOAT_VEC2:
        case GL_INT_VEC2:
            return 2;
        case GL_FLOAT_VEC3:
        case GL_INT_VEC3:
            return 3;
        case GL_FLOAT_VEC4:
        case GL_INT_VEC4:
        case GL_FLOAT_MAT2:
            // A 2x2 matrix holds four floats, the same as a four-component vector.
            return 4;
        case GL_FLOAT_MAT3:
            return 9;
        case GL_FLOAT_MAT4:
            return 16;
        default:
            // The return of 0 after Halt lets UniformCount's zero check cover the case where Halt
            // returns.
            Halt("Invalid type " + std::to_string(type));
            return 0;
    }
}

// Maps the engine's vertex element types to GL component types for glVertexAttribPointer; an
// unknown type halts and falls back to GL_FLOAT.
GLenum ElementType(int32_t type) {
    switch (type) {
        case VertexType::Byte:
            return GL_BYTE;
        case VertexType::UnsignedByte:
            return GL_UNSIGNED_BYTE;
        case VertexType::Short:
            return GL_SHORT;
        case VertexType::UnsignedShort:
            return GL_UNSIGNED_SHORT;
        case VertexType::Int:
            return GL_INT;
        case VertexType::UnsignedInt:
            return GL_UNSIGNED_INT;
        case VertexType::Float:
            return GL_FLOAT;
        default:
            Halt("Unknown vertex element type");
            return GL_FLOAT;
    }
}

// The source list: the define lines, then the source itself.
GLuint CompileShader(GLenum kind, const std::vector<std::string>& defines,
                     const std::string& source, std::string& log) {
    // Each define line goes to GL as a separate string, and GL joins the strings in order, so a
    // define must carry its own line ending if the next text is to start on a new line.
    std::vector<const char*> texts;
    for (const std::string& line : defines) {
        texts.push_back(line.c_str());
    }
    texts.push_back(source.c_str());
    const GLuint shader = glCreateShader(kind);
    // A null length array tells GL that each string is null-terminated, which c_str provides; the
    // pointers stay valid because defines and source outlive this call.
    glShaderSource(shader, static_cast<GLsizei>(texts.size()), texts.data(), nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    char buffer[kLogSize] = {};
    GLsizei length = 0;
    // The log is read whether or not compilation succeeded, so warnings reach the caller too;
    // length excludes the terminator and is clamped at 0.
    glGetShaderInfoLog(shader, kLogSize, &length, buffer);
    log.assign(buffer, static_cast<size_t>(std::max<GLsizei>(length, 0)));
    // A failed shader is deleted here and 0 is returned, which Compile takes as failure.
    if (status != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// -1 marks every usage as having no active attribute until Compile fills in the ones the linked
// program has.
ShaderProgramGLES2::ShaderProgramGLES2(const std::string& name) : ShaderProgram(name) {
    std::fill(std::begin(_locations), std::end(_locations), -1);
}

ShaderProgramGLES2::~ShaderProgramGLES2() {
    // glIsProgram keeps an id that GL no longer knows as a program from being passed to
    // glDeleteProgram.
    if (_program != 0 && glIsProgram(_program) == GL_TRUE) {
        glDeleteProgram(_program);
    }
    _program = 0;
    // Only a GLES2 device is told of the release; with any other device, or none, the cast yields
    // null and nothing is called.
    if (auto* gles2 = dynamic_cast<RenderDeviceGLES2*>(device)) {
        gles2->OnShaderReleased(this);
    }
}

int ShaderProgramGLES2::GetMemoryInUse() const {
    size_t bytes = 184 + _name.capacity() + _vertexPart.capacity() + _fragmentPart.capacity();
    bytes += 24 * _defines.capacity();
    for (const std::string& line : _defines) {
        bytes += line.capacity();
    }
    return static_cast<int>(bytes);
}

// Works like Compile, but any failure halts with the error text instead of handing it back; it
// returns false only if Halt returns.
bool ShaderProgramGLES2::Build(const std::string& vertexSource, const std::string& fragmentSource) {
    std::string error;
    if (Compile(vertexSource, fragmentSource, error)) {
        return true;
    }
    Halt(error);
    return false;
}

bool ShaderProgramGLES2::Compile(const std::string& vertexSource, const std::string& fragmentSource,
                                 std::string& error) {
    // Refused while a program is held, so the tables are never filled twice; Release or context
    // loss clears _program first.
    if (_program != 0) {
        error = "Shader program already loaded";
        return false;
    }
    std::string log;
    const GLuint vertexShader = CompileShader(GL_VERTEX_SHADER, _defines, vertexSource, log);
    if (vertexShader == 0) {
        error = "Failed to compile vertex shader: " + log;
        return false;
    }
    // The same log string is reused and now holds the fragment shader's log.
    const GLuint fragmentShader = CompileShader(GL_FRAGMENT_SHADER, _defines, fragmentSource, log);
    if (fragmentShader == 0) {
        // The vertex shader must be freed here because no program was created to take it over.
        glDeleteShader(vertexShader);
        error = "Failed to compile fragment shader: " + log;
        return false;
    }

    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    // Deleting attached shaders only flags them; GL frees them when the program is deleted, so the
    // linked program keeps working.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        char buffer[kLogSize] = {};
        GLsizei length = 0;
        glGetProgramInfoLog(program, kLogSize, &length, buffer);
        // An unlinked program is of no use: it is deleted, and the program stays
        // without one, so that it can be built again.
        glDeleteProgram(program);
        error = "Failed to link shader program: " +
                std::string(buffer, static_cast<size_t>(std::max<GLsizei>(length, 0)));
        return false;
    }
    _program = program;
    // Clearing _lost marks the program as built in the current context, so Restore does nothing
    // until the next loss.
    _lost = 0;

    char name[kLogSize];
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), kLogSize, &length, &size, &type, name);
        // The location is queried by the name as GL reports it, including any [0] suffix, before
        // the name is shortened.
        const GLint location = glGetUniformLocation(program, name);
        std::string stored(name, static_cast<size_t>(std::max<GLsizei>(length, 0)));
        // An array reported as lights[0] is known as lights.
        stored = stored.substr(0, stored.find_first_of("[]"));
        // size is the array length GL reports, 1 for a non-array uniform; GetUniformArraySize
        // returns it.
        _uniforms.push_back({stored, location, static_cast<int32_t>(type), size});
    }
    count = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program, static_cast<GLuint>(i), kLogSize, &length, &size, &type, name);
        const GLint location = glGetAttribLocation(program, name);
        const std::string stored(name, static_cast<size_t>(std::max<GLsizei>(length, 0)));
        _attributes.push_back({stored, location, static_cast<int32_t>(type), size});
        // Only attributes named exactly as in kAttributeNames get a usage slot; others stay in
        // _attributes but are never bound by EnableAttributes.
        for (int usage = 0; usage < VertexUsage::Count; ++usage) {
            if (stored == kAttributeNames[usage]) {
                _locations[usage] = location;
            }
        }
    }
    // Sorting after both loops readies the tables for FindUniform's binary search; SetLoaded comes
    // last, so the program is not marked loaded while its tables are still being filled.
    std::sort(_uniforms.begin(), _uniforms.end(), ByName);
    std::sort(_attributes.begin(), _attributes.end(), ByName);
    SetLoaded(true);
    return true;
}

const ShaderProgramGLES2::Entry* ShaderProgramGLES2::FindUniform(const std::string& name) const {
    // ByName compares only the name of the key, so the other fields are left at zero.
    Entry key{name, 0, 0, 0};
    auto it = std::lower_bound(_uniforms.begin(), _uniforms.end(), key, ByName);
    // lower_bound returns the first entry not below name, so an exact match must still be checked.
    if (it == _uniforms.end() || it->name != name) {
        return nullptr;
    }
    return &*it;
}

bool ShaderProgramGLES2::HasUniform(const std::string& name) const {
    return FindUniform(name) != nullptr;
}

int ShaderProgramGLES2::GetUniformArraySize(const std::string& name) const {
    const Entry* uniform = FindUniform(name);
    return uniform != nullptr ? uniform->size : 0;
}

// The uniform of that name and how many of its elements n values fill; 0 when
// there is no such uniform, its type is unknown, or n fills no whole element.
int ShaderProgramGLES2::UniformCount(const std::string& name, int n, const Entry*& uniform) const {
    uniform = FindUniform(name);
    // A nonpositive n, like a missing uniform, yields 0, and callers then skip the GL call.
    if (uniform == nullptr || n <= 0) {
        return 0;
    }
    const int uniform_size = UniformComponents(static_cast<GLenum>(uniform->type));
    if (uniform_size == 0) {
        return 0;
    }
    const int size = n;
    // n must fill whole elements: 6 floats for a GL_FLOAT_VEC3 uniform give 2 elements, while 7
    // trip the assert and, if it returns, the division rounds down to 2.
    Assert2(!(size % uniform_size), "Invalid parameter");
    return size / uniform_size;
}

void ShaderProgramGLES2::SetUniformInts(const std::string& name, const int32_t* values, int n) {
    const Entry* uniform = nullptr;
    // A null values pointer counts as zero elements, so nothing reaches GL.
    const GLsizei count = values != nullptr ? UniformCount(name, n, uniform) : 0;
    if (count == 0) {
        return;
    }
    const GLenum type = static_cast<GLenum>(uniform->type);
    // The cast relies on GLint being a 32-bit signed integer, as GLES2 defines it, matching
    // int32_t.
    const GLint* data = reinterpret_cast<const GLint*>(values);
    switch (type) {
        case GL_INT:
        // Samplers are set as plain ints holding the texture unit number.
        case GL_SAMPLER_2D:
        case GL_SAMPLER_CUBE:
            glUniform1iv(uniform->location, count, data);
            break;
        case GL_INT_VEC2:
            glUniform2iv(uniform->location, count, data);
            break;
        case GL_INT_VEC3:
            glUniform3iv(uniform->location, count, data);
            break;
        case GL_INT_VEC4:
            glUniform4iv(uniform->location, count, data);
            break;
        default:
            Halt("Invalid uniform type");
            break;
    }
}

void ShaderProgramGLES2::SetUniformFloats(const std::string& name, const float* values, int n) {
    const Entry* uniform = nullptr;
    const GLsizei count = values != nullptr ? UniformCount(name, n, uniform) : 0;
    if (count == 0) {
        return;
    }
    const GLenum type = static_cast<GLenum>(uniform->type);
    // The entry's own type picks the call, so floats sent to an int or sampler uniform halt here.
    switch (type) {
        case GL_FLOAT:
            glUniform1fv(uniform->location, count, values);
            break;
        case GL_FLOAT_VEC2:
            glUniform2fv(uniform->location, count, values);
            break;
        case GL_FLOAT_VEC3:
            glUniform3fv(uniform->location, count, values);
            break;
        case GL_FLOAT_VEC4:
            glUniform4fv(uniform->location, count, values);
            break;
        case GL_FLOAT_MAT2:
            // GLES2 accepts only GL_FALSE for transpose, so matrices must already be in
            // column-major order.
            glUniformMatrix2fv(uniform->location, count, GL_FALSE, values);
            break;
        case GL_FLOAT_MAT3:
            glUniformMatrix3fv(uniform->location, count, GL_FALSE, values);
            break;
        case GL_FLOAT_MAT4:
            glUniformMatrix4fv(uniform->location, count, GL_FALSE, values);
            break;
        default:
            Halt("Invalid uniform type");
            break;
    }
}

int ShaderProgramGLES2::AttributeLocation(int usage) const {
    // A usage outside the table halts.
    if (usage < 0 || usage >= VertexUsage::Count) {
        Halt("Unknown vertex element usage");
        return 0;
    }
    return _locations[usage];
}

uint32_t ShaderProgramGLES2::EnableAttributes(VertexDeclaration decl, const void* base) {
    uint32_t enabled = 0;
    if (decl == nullptr) {
        return enabled;
    }
    // With a vertex buffer bound, base is null and GL reads the "pointer" as an
    // offset into the buffer: the sum is formed on integers, since pointer
    // arithmetic on null is undefined.
    const uintptr_t address = reinterpret_cast<uintptr_t>(base);
    // The declaration is a run of elements ended by one whose count is 0.
    for (const VertexElement* e = decl; e->count != 0; ++e) {
        const int location = AttributeLocation(e->usage);
        // -1 means the linked program has no attribute for that usage, so the element is skipped.
        if (location == -1) {
            continue;
        }
        glVertexAttribPointer(static_cast<GLuint>(location), e->count, ElementType(e->type),
                              e->normalized ? GL_TRUE : GL_FALSE, e->stride,
                              reinterpret_cast<const void*>(address + e->offset));
        glEnableVertexAttribArray(static_cast<GLuint>(location));
        // Only locations below 32 fit the returned mask; for example, elements bound to locations
        // 0 and 3 give 1 | 8 = 9.
        if (location < 32) {
            enabled |= 1u << location;
        }
    }
    return enabled;
}

void ShaderProgramGLES2::DisableAttributes(VertexDeclaration decl) {
    if (decl == nullptr) {
        return;
    }
    for (const VertexElement* e = decl; e->count != 0; ++e) {
        const int location = AttributeLocation(e->usage);
        if (location == -1) {
            continue;
        }
        // The pointer is reset to null as well as the array disabled, so no old client pointer
        // stays attached to the location.
        glVertexAttribPointer(static_cast<GLuint>(location), e->count, ElementType(e->type),
                              e->normalized ? GL_TRUE : GL_FALSE, e->stride, nullptr);
        glDisableVertexAttribArray(static_cast<GLuint>(location));
    }
}

void ShaderProgramGLES2::ForgetProgram() {
    // The GL id is dropped without being deleted; Release deletes it first, while OnContextLost
    // must not.
    _program = 0;
    _uniforms.clear();
    _attributes.clear();
    std::fill(std::begin(_locations), std::end(_locations), -1);
    SetLoaded(false);
    if (auto* gles2 = dynamic_cast<RenderDeviceGLES2*>(device)) {
        gles2->OnShaderReleased(this);
    }
}

void ShaderProgramGLES2::Release() {
    if (_program != 0 && glIsProgram(_program) == GL_TRUE) {
        glDeleteProgram(_program);
    }
    ForgetProgram();
}

void ShaderProgramGLES2::OnContextLost() {
    // Skipped when there is no program and no loss pending, as after Release or before the first
    // build.
    if (_lost == 0 && _program == 0) {
        return;
    }
    // The program died with the context: nothing to delete.
    ForgetProgram();
    // Set after ForgetProgram so that Restore knows a rebuild is owed.
    _lost = 1;
}

void ShaderProgramGLES2::Restore() {
    // Reload runs only after a loss and only when both source parts are set; otherwise the program
    // stays unloaded.
    if (_lost != 0 && !_vertexPart.empty() && !_fragmentPart.empty()) {
        Reload();
    }
}

}  // namespace Render

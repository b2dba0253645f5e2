// The GLES2 device's draw operations: preparing a draw (clip planes, the program
// of the draw mode or the special shader, attributes, the standard uniforms) and
// drawing from client memory or GPU buffers; the built-in programs.
#include <GLES2/gl2.h>

#include <cstdint>

#include "BuiltInShaders.h"
#include "Render/IndexBuffer.h"
#include "Render/RenderDeviceGLES2.h"
#include "Render/ShaderProgramGLES2.h"
#include "Render/VertexBuffer.h"
#include "Utils/Checks.h"

namespace Render {

namespace {

// Maps the device's primitive type to its GLES2 draw mode. An unknown value halts, and the
// GL_TRIANGLES after it only gives every path a return value.
GLenum GLMode(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Points:
            return GL_POINTS;
        case PrimitiveType::Lines:
            return GL_LINES;
        case PrimitiveType::LineStrip:
            return GL_LINE_STRIP;
        case PrimitiveType::Triangles:
            return GL_TRIANGLES;
        case PrimitiveType::TriangleStrip:
            return GL_TRIANGLE_STRIP;
        case PrimitiveType::TriangleFan:
            return GL_TRIANGLE_FAN;
        default:
            Halt("Unknown primitive type");
            return GL_TRIANGLES;
    }
}

}  // namespace

// Interleaved layout of 24 bytes a vertex: three floats of position at offset 0, four normalized
// bytes of colour at 12, and two floats of texture coordinates at 16. The element with count 0
// ends the list, which is where TexCoordCount's loop stops.
const VertexElement StandardVertexDeclaration[] = {
    {VertexUsage::Position, 3, VertexType::Float, false, 24, 0},
    {VertexUsage::Color, 4, VertexType::UnsignedByte, true, 24, 12},
    {VertexUsage::TexCoord0, 2, VertexType::Float, false, 24, 16},
    {0, 0, VertexType::Float, false, 0, 0}};

// Position only, 12 bytes a vertex. It matches the three floats a vertex that ApplyClipPlanes
// writes for its stencil fill.
const VertexElement ClipVertexDeclaration[] = {
    {VertexUsage::Position, 3, VertexType::Float, false, 12, 0},
    {0, 0, VertexType::Float, false, 0, 0}};

// Counts the elements that use texture coordinate set 0, 1 or 2, walking up to the count-0
// terminator. A null declaration counts as one set. For example, StandardVertexDeclaration gives 1
// and ClipVertexDeclaration gives 0.
int TexCoordCount(VertexDeclaration decl) {
    if (decl == nullptr) {
        return 1;
    }
    int count = 0;
    for (const VertexElement* e = decl; e->count != 0; ++e) {
        if (e->usage == VertexUsage::TexCoord0 || e->usage == VertexUsage::TexCoord1 ||
            e->usage == VertexUsage::TexCoord2) {
            ++count;
        }
    }
    return count;
}

// Prepares a draw without drawing. A non-null pointer means client memory, so the buffers get
// unbound; a null pointer keeps the current buffer bindings.
void RenderDeviceGLES2::SetVertexDeclaration(VertexDeclaration decl, const void* vertexData) {
    PrepareDraw(decl, vertexData);
}

// Clip planes come first because their stencil fill switches programs; ApplyShaderState then
// switches back to the draw's program. With client memory, the array and element buffers are
// unbound, so attribute and index pointers are read as addresses. With null, the vertices come
// from bound buffers, so the fill saves and restores those bindings. The function returns false
// only for a null declaration, and then the caller draws nothing.
bool RenderDeviceGLES2::PrepareDraw(VertexDeclaration decl, const void* vertexData) {
    if (vertexData != nullptr) {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        ApplyClipPlanes(false);
    } else {
        ApplyClipPlanes(true);
    }
    if (decl == nullptr) {
        Assert(decl);
        return false;
    }
    ApplyShaderState(decl, vertexData);
    return true;
}

// A special shader set by BeginShader wins over the draw mode. Otherwise the draw mode picks a
// built-in program. The two-texture modes also count the texture coordinate sets in the
// declaration.
void RenderDeviceGLES2::ApplyShaderState(VertexDeclaration decl, const void* vertexData) {
    ShaderProgram* program = _specShader;
    if (program == nullptr) {
        switch (_drawMode) {
            case ShaderType::Standard:
                program = GetBuiltInProgram(BuiltInProgram::Standard);
                break;
            case ShaderType::TextureAlpha:
                program = GetBuiltInProgram(BuiltInProgram::TextureAlpha);
                break;
            case ShaderType::VertexAlpha:
                program = GetBuiltInProgram(BuiltInProgram::VertexAlpha);
                break;
            case ShaderType::Untextured:
                program = GetBuiltInProgram(BuiltInProgram::Untextured);
                break;
            case ShaderType::AlphaMask: {
                // One set selects AlphaMask. Any other count selects AlphaMask2, and the assertion
                // fires unless the count is 2.
                const int sets = TexCoordCount(decl);
                if (sets == 1) {
                    program = GetBuiltInProgram(BuiltInProgram::AlphaMask);
                } else {
                    if (sets != 2) {
                        Assert(false);
                    }
                    program = GetBuiltInProgram(BuiltInProgram::AlphaMask2);
                }
                break;
            }
            case ShaderType::AddBiased:
                if (TexCoordCount(decl) != 1) {
                    Assert(false);
                }
                program = GetBuiltInProgram(BuiltInProgram::AddBiased);
                break;
            default:
                Assert(false);
                break;
        }
    }
    // A program that is still loading is waited for, and one not yet started is loaded
    // synchronously. Either way it has a handle before glUseProgram takes it.
    if (program != nullptr && !program->IsLoaded()) {
        if (program->IsLoading()) {
            program->WaitForLoading();
        } else {
            program->BeginUse(ResourceLoadMode::Sync);
        }
    }
    // glUseProgram runs only when the program changes. A switch marks the uniforms unsent, because
    // each program keeps its own uniform values.
    if (program != _currentShader) {
        glUseProgram(program != nullptr ? program->GetHandle() : 0);
        _currentShader = program;
        _uniformsSent = false;
    }
    if (_currentShader == nullptr) {
        Assert(_currentShader);
        return;
    }
    EnableAttributes(_currentShader, decl, vertexData);
    // ClipFill gets no sampler, matrix or colour uniforms. Its triangles are built in the -1 to 1
    // square that PushClipPlane already transformed the planes into.
    if (_currentShader != GetBuiltInProgram(BuiltInProgram::ClipFill)) {
        SendUniforms();
    }
}

// The program's EnableAttributes switches on the arrays it uses and returns them as a bit mask by
// location. Only locations that were on before and are missing from the new mask get disabled. For
// example, 0b0111 before and 0b0011 now gives stale 0b0100, so location 2 is disabled. A program
// that is not a ShaderProgramGLES2 enables nothing, so every previously enabled array is switched
// off.
void RenderDeviceGLES2::EnableAttributes(ShaderProgram* program, VertexDeclaration decl,
                                         const void* base) {
    ShaderProgramGLES2* gles2 = dynamic_cast<ShaderProgramGLES2*>(program);
    const uint32_t enabled = gles2 != nullptr ? gles2->EnableAttributes(decl, base) : 0;
    const uint32_t stale = _enabledAttributes & ~enabled;
    for (GLuint location = 0; location < 32; ++location) {
        if (stale & (1u << location)) {
            glDisableVertexAttribArray(location);
        }
    }
    _enabledAttributes = enabled;
}

// Leaves no array of the previous program enabled while the clip fill sets its own pointers.
// Zeroing the mask means the next EnableAttributes finds nothing stale to disable.
void RenderDeviceGLES2::DisableAllAttributes() {
    for (GLuint location = 0; location < 32; ++location) {
        if (_enabledAttributes & (1u << location)) {
            glDisableVertexAttribArray(location);
        }
    }
    _enabledAttributes = 0;
}

// Samplers and the matrix are sent once after a program switch or a frame start, since Present
// clears _uniformsSent. The colour is sent again whenever SetCurrentColor marks it unsent.
void RenderDeviceGLES2::SendUniforms() {
    ShaderProgram* program = _currentShader;
    if (!_uniformsSent) {
        // Sampler uniform number i is bound to texture unit i, for units 0 to 3.
        const char* const samplers[] = {"sampler", "sampler1", "sampler2", "sampler3"};
        for (int32_t unit = 0; unit < 4; ++unit) {
            program->SetUniformInts(samplers[unit], &unit, 1);
        }
        if (program->HasUniform("u_modelview")) {
            // The uniform holds the product of the two current matrices, with model-view first.
            const math::Matrix4 m = _currentMatrix[static_cast<int>(MatrixMode::ModelView)] *
                                    _currentMatrix[static_cast<int>(MatrixMode::Projection)];
            program->SetUniformFloats("u_modelview", m.Data(), 16);
        }
        // Sending the full set also resends the colour, because a newly used program holds no
        // colour from this device.
        _colorSent = false;
    }
    if (!_colorSent && program->HasUniform("u_color")) {
        // Converts channels from 0 to 255 into 0 to 1. For example, alpha 255 gives 1.0 and 128
        // gives about 0.502.
        const float k = 1.0f / 255.0f;
        const float color[4] = {_currentColor.red * k, _currentColor.green * k,
                                _currentColor.blue * k, _currentColor.alpha * k};
        program->SetUniformFloats("u_color", color, 4);
    }
    _uniformsSent = true;
    _colorSent = true;
}

// Draws count vertices from first, reading from client memory. A null pointer asserts and nothing
// is drawn.
void RenderDeviceGLES2::DrawPrimitives(PrimitiveType type, const void* vertices,
                                       VertexDeclaration decl, int first, int count) {
    if (vertices == nullptr) {
        Assert(false);
        return;
    }
    const GLenum mode = GLMode(type);
    if (PrepareDraw(decl, vertices)) {
        glDrawArrays(mode, first, count);
    }
}

void RenderDeviceGLES2::DrawIndexedPrimitives(PrimitiveType type, const void* vertices,
                                              VertexDeclaration decl, const uint16_t* indices,
                                              int startIndex, int count) {
    if (vertices == nullptr || indices == nullptr) {
        Assert(false);
        return;
    }
    const GLenum mode = GLMode(type);
    if (PrepareDraw(decl, vertices)) {
        // Indices are 16 bits wide, so adding startIndex to the uint16_t pointer moves 2 *
        // startIndex bytes.
        glDrawElements(mode, count, GL_UNSIGNED_SHORT, indices + startIndex);
    }
}

void RenderDeviceGLES2::DrawVertexBuffer(PrimitiveType type, VertexBuffer* buffer, int first,
                                         int count) {
    if (buffer == nullptr) {
        Assert(buffer);
        return;
    }
    const GLenum mode = GLMode(type);
    // Binding the buffer first makes the declaration's offsets relative to this buffer. The clip
    // fill restores this binding after it draws.
    buffer->Bind();
    if (PrepareDraw(buffer->GetDeclaration(), nullptr)) {
        glDrawArrays(mode, first, count);
    }
}

void RenderDeviceGLES2::DrawIndexed(PrimitiveType type, VertexBuffer* vertices,
                                    IndexBuffer* indices, int startIndex, int count) {
    if (vertices == nullptr || indices == nullptr) {
        Assert(vertices && indices);
        return;
    }
    const GLenum mode = GLMode(type);
    // Both buffers are bound before PrepareDraw. Because no client pointer is passed,
    // ApplyClipPlanes reads these bindings back and restores them after its fill.
    indices->Bind();
    vertices->Bind();
    if (PrepareDraw(vertices->GetDeclaration(), nullptr)) {
        // With an element buffer bound, the last argument is a byte offset into it. At two bytes
        // an index, startIndex 10 begins at byte 20.
        const uintptr_t offset = 2 * static_cast<uintptr_t>(startIndex);
        glDrawElements(mode, count, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(offset));
    }
}

}  // namespace Render

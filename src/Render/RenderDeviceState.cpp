// The GLES2 device's render state: blend modes, the depth, cull and stencil state,
// clearing, the current colour, the draw mode and special shader, the scissor stack
// and clip planes, which are drawn into the stencil buffer before the next draw.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "Core/ResourceManager.h"
#include "Render/RenderDeviceGLES2.h"
#include "Render/ShaderProgramGLES2.h"
#include "Render/Target.h"
#include "Utils/Checks.h"
#include "Utils/ClipSpace.h"

namespace Render {

namespace {

// A blend equation plus separate colour and alpha factors, passed unchanged to glBlendEquation and
// glBlendFuncSeparate.
struct BlendFactors {
    GLenum equation;
    GLenum srcColor, dstColor, srcAlpha, dstAlpha;
};

// By blend mode from 1 on; mode 0 switches blending off.
const BlendFactors kBlendFactors[8] = {
    {GL_FUNC_ADD, GL_ONE, GL_ZERO, GL_ONE, GL_ZERO},  // unused: blending off
    {GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE},
    {GL_FUNC_ADD, GL_DST_COLOR, GL_ZERO, GL_ONE_MINUS_DST_ALPHA, GL_ONE},
    {GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_DST_ALPHA, GL_ONE},
    {GL_FUNC_ADD, GL_ONE, GL_ZERO, GL_ONE_MINUS_DST_ALPHA, GL_ONE},
    {GL_FUNC_ADD, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_DST_ALPHA, GL_ONE},
    {GL_FUNC_REVERSE_SUBTRACT, GL_ONE, GL_ONE, GL_ONE_MINUS_DST_ALPHA, GL_ONE},
    {GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
};

// Both tables are indexed by the integer value of StencilFunc and StencilOp, so each enum's order
// must match its table.
const GLenum kStencilFuncs[8] = {GL_NEVER,  GL_LESS,  GL_LEQUAL,   GL_GREATER,
                                 GL_GEQUAL, GL_EQUAL, GL_NOTEQUAL, GL_ALWAYS};
const GLenum kStencilOps[8] = {GL_KEEP,      GL_ZERO, GL_REPLACE,   GL_INCR,
                               GL_INCR_WRAP, GL_DECR, GL_DECR_WRAP, GL_INVERT};

// An out-of-range value asserts and falls back to GL_ALWAYS, which passes every fragment.
// StencilOpOf falls back to GL_KEEP in the same way.
GLenum StencilFuncOf(StencilFunc f) {
    const int i = static_cast<int>(f);
    Assert(i >= 0 && i < 8);
    return i >= 0 && i < 8 ? kStencilFuncs[i] : GL_ALWAYS;
}

GLenum StencilOpOf(StencilOp op) {
    const int i = static_cast<int>(op);
    Assert(i >= 0 && i < 8);
    return i >= 0 && i < 8 ? kStencilOps[i] : GL_KEEP;
}

void ApplyBlendFactors(const BlendFactors& f) {
    glBlendEquation(f.equation);
    glBlendFuncSeparate(f.srcColor, f.dstColor, f.srcAlpha, f.dstAlpha);
}

// The triangles of the clip polygon, three floats a vertex.
std::vector<float> g_clipTriangles;

}  // namespace

// The mode is cached, so repeating it costs no GL call. GL_BLEND is enabled only when leaving
// Disable. This relies on _blendMode matching GL, which SetDefaultStates establishes. An index
// outside 1 to 7 asserts and uses entry 1.
void RenderDeviceGLES2::SetBlendMode(BlendMode mode) {
    if (mode == _blendMode) {
        return;
    }
    const BlendMode previous = _blendMode;
    _blendMode = mode;
    if (mode == BlendMode::Disable) {
        glDisable(GL_BLEND);
        return;
    }
    if (previous == BlendMode::Disable) {
        glEnable(GL_BLEND);
    }
    int index = static_cast<int>(mode);
    if (index < 1 || index > 7) {
        Assert(false);
        index = 1;
    }
    ApplyBlendFactors(kBlendFactors[index]);
}

// GL is called only on a change, so _depthTest must always follow the real GL state.
// SetDefaultStates sets both together; SetCulling works the same way.
void RenderDeviceGLES2::SetDepthTest(bool enable) {
    if (_depthTest != enable) {
        _depthTest = enable;
        enable ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    }
}

void RenderDeviceGLES2::SetCulling(bool enable) {
    if (_culling != enable) {
        _culling = enable;
        enable ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    }
}

// Unlike the depth and cull setters, the colour mask and stencil setters below are not cached and
// call GL every time.
void RenderDeviceGLES2::SetColorMask(bool red, bool green, bool blue, bool alpha) {
    glColorMask(red, green, blue, alpha);
}

void RenderDeviceGLES2::SetStencilTest(bool enable) {
    enable ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST);
}

void RenderDeviceGLES2::SetStencilFunc(StencilFunc func, int ref, unsigned mask) {
    glStencilFunc(StencilFuncOf(func), ref, mask);
}

void RenderDeviceGLES2::SetStencilOp(StencilOp fail, StencilOp depthFail, StencilOp pass) {
    glStencilOp(StencilOpOf(fail), StencilOpOf(depthFail), StencilOpOf(pass));
}

// Brings GL and the cached flags into agreement on a new context, since every cached setter
// compares against these flags. Blending gets the factors of entry 1 while the mode is recorded as
// Normal.
void RenderDeviceGLES2::SetDefaultStates() {
    glClearColor(1.0f, 0.5f, 0.25f, 0.0f);
    _blendMode = BlendMode::Normal;
    ApplyBlendFactors(kBlendFactors[1]);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    _culling = false;
    _depthTest = false;
    _depthWrite = false;
}

// Channels from 0 to 255 are scaled to the 0 to 1 range that glClearColor takes.
void RenderDeviceGLES2::Clear(const Color& c) {
    const float k = 1.0f / 255.0f;
    glClearColor(c.red * k, c.green * k, c.blue * k, c.alpha * k);
    GLbitfield buffers = GL_COLOR_BUFFER_BIT;
    // A target's own depth and stencil buffers start each drawing into it afresh;
    // the window's are cleared by the frame start only.
    if (_currentTarget != nullptr) {
        if (_currentTarget->HasDepth()) {
            // glClear obeys the depth mask, so with depth writes off the depth buffer would keep
            // its old values.
            SetDepthWrite(true);
            glClearDepthf(1.0f);
            buffers |= GL_DEPTH_BUFFER_BIT;
        }
        if (_currentTarget->HasStencil()) {
            glClearStencil(0);
            buffers |= GL_STENCIL_BUFFER_BIT;
        }
    }
    glClear(buffers);
}

void RenderDeviceGLES2::ClearDepth() {
    // Depth writes are switched on for the same reason as in Clear: a masked depth buffer is left
    // uncleared.
    SetDepthWrite(true);
    glClear(GL_DEPTH_BUFFER_BIT);
}

// Only a real change marks the colour unsent, so SendUniforms resends u_color only then.
void RenderDeviceGLES2::SetCurrentColor(const Color& color) {
    if (color != _currentColor) {
        _currentColor = color;
        _colorSent = false;
    }
}

// Forgets the cached program, so the next draw calls glUseProgram even when it wants the same
// program again.
void RenderDeviceGLES2::ResetBindings() {
    _currentTexture = nullptr;
    _currentShader = nullptr;
}

// Chooses only between Standard and Untextured. An active special shader still wins in
// ApplyShaderState.
void RenderDeviceGLES2::EnableTexturing(bool enable) {
    _drawMode = enable ? ShaderType::Standard : ShaderType::Untextured;
}

// The flag value 0x10000, or an active special shader, leaves the mode unchanged. On channel 0,
// flags 0 or 0x202 give Standard, 2 gives TextureAlpha and 0x100 gives VertexAlpha. On channel 1,
// flag 1 turns Standard into AddBiased and 2 into AlphaMask. Any other value asserts and keeps the
// current mode.
void RenderDeviceGLES2::SelectDrawMode(int channel, int drawFlags) {
    if (drawFlags == 0x10000 || _specShader != nullptr) {
        return;
    }
    if (channel == 0) {
        switch (drawFlags) {
            case 0:
            case 0x202:
                _drawMode = ShaderType::Standard;
                break;
            case 2:
                _drawMode = ShaderType::TextureAlpha;
                break;
            case 0x100:
                _drawMode = ShaderType::VertexAlpha;
                break;
            default:
                Assert(false);
                break;
        }
    } else if (channel == 1) {
        if (drawFlags == 1 || drawFlags == 2) {
            // The second texture joins the one bound on channel 0 in the plain mode.
            Assert(_drawMode == ShaderType::Standard);
            _drawMode = drawFlags == 1 ? ShaderType::AddBiased : ShaderType::AlphaMask;
        } else {
            Assert(false);
        }
    } else {
        Assert(false);
    }
}

// A previous special shader is ended first, and a null program simply leaves none active. The
// program is loaded the same way ApplyShaderState loads one. It is put into use right away, and
// its uniforms are marked unsent so the next draw sends the full set.
void RenderDeviceGLES2::BeginShader(ShaderProgram* program) {
    if (_specShader != nullptr) {
        EndShader(_specShader);
    }
    if (program == nullptr) {
        return;
    }
    if (!program->IsLoaded()) {
        if (program->IsLoading()) {
            program->WaitForLoading();
        } else {
            program->BeginUse(ResourceLoadMode::Sync);
        }
    }
    _specShader = program;
    if (_currentShader != program) {
        glUseProgram(program->GetHandle());
        _currentShader = program;
        _uniformsSent = false;
    }
}

void RenderDeviceGLES2::EndShader(ShaderProgram* shader) {
    // Clears only _specShader. The program stays in use in GL, and stays cached as _currentShader,
    // until a draw picks another.
    Assert(_specShader == shader);
    _specShader = nullptr;
}

// Only checks whether the resource manager holds a program of that name. The argument is ignored.
bool RenderDeviceGLES2::IsSkinningShaderAvailable(int) {
    return ResourceManager::Instance().Find<ShaderProgram>("SkinningDefault") != nullptr;
}

// Drops the device's pointers to a released program, so ApplyShaderState never compares against,
// or keeps using, a freed program.
void RenderDeviceGLES2::OnShaderReleased(ShaderProgram* program) {
    if (_currentShader == program) {
        _currentShader = nullptr;
    }
    if (_specShader == program) {
        _specShader = nullptr;
    }
}

void RenderDeviceGLES2::PushScissor(const IRect& rect, ClipEdges edges) {
    // The rect's corners are transformed by model-view then projection into the -1 to 1 range.
    // They are then mapped to pixels of the target (scaled by _pixelScale) or of the back buffer.
    // For example, with vw 800, x = -0.5 becomes 0.5 * 400 = 200.
    const math::Matrix4 m = _currentMatrix[static_cast<int>(MatrixMode::ModelView)] *
                            _currentMatrix[static_cast<int>(MatrixMode::Projection)];
    math::Vector3 p1 = math::Vector3(static_cast<float>(rect.x), static_cast<float>(rect.y), 0.0f)
                           .TransformCoord(m);
    math::Vector3 p2 = math::Vector3(static_cast<float>(rect.x + rect.width),
                                     static_cast<float>(rect.y + rect.height), 0.0f)
                           .TransformCoord(m);
    const int vw =
        _currentTarget != nullptr ? _currentTarget->GetWidth() * _pixelScale : _backBufferWidth;
    const int vh =
        _currentTarget != nullptr ? _currentTarget->GetHeight() * _pixelScale : _backBufferHeight;
    const float halfW = static_cast<float>(vw) / 2.0f;
    const float halfH = static_cast<float>(vh) / 2.0f;
    p1 = math::Vector3((p1.x + 1.0f) * halfW, (p1.y + 1.0f) * halfH, 0.0f);
    p2 = math::Vector3((p2.x + 1.0f) * halfW, (p2.y + 1.0f) * halfH, 0.0f);

    // A mirroring matrix can swap the corners, so min and fabs are used to build an ordered rect.
    IRect r(static_cast<int>(std::min(p1.x, p2.x)), static_cast<int>(std::min(p1.y, p2.y)),
            static_cast<int>(std::fabs(p2.x - p1.x)), static_cast<int>(std::fabs(p2.y - p1.y)));
    // An edge that does not clip reaches the viewport side. Without Left, x becomes 0 and the
    // right side stays put. Without Right, the width runs to vw. Bottom and Top do the same along
    // y, which starts at 0 at the bottom in GL window coordinates.
    if (!edges.Left()) {
        r.width += r.x;
        r.x = 0;
    }
    if (!edges.Right()) {
        r.width = vw - r.x;
    }
    if (!edges.Bottom()) {
        r.height += r.y;
        r.y = 0;
    }
    if (!edges.Top()) {
        r.height = vh - r.y;
    }
    // Clamps the rect to the viewport. Sizes below 0 become 0, because glScissor rejects a
    // negative width or height.
    if (r.x + r.width > vw) {
        r.width = vw - r.x;
    }
    if (r.y + r.height > vh) {
        r.height = vh - r.y;
    }
    r.width = std::max(r.width, 0);
    r.height = std::max(r.height, 0);
    // A nested scissor can only shrink, since it is intersected with the enclosing one.
    if (!_scissorStack.empty()) {
        r = r.Intersection(_scissorStack.back());
    }
    _scissorStack.push_back(r);
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x, r.y, r.width, r.height);
}

void RenderDeviceGLES2::PopScissor() {
    Assert(!_scissorStack.empty());
    if (!_scissorStack.empty()) {
        _scissorStack.pop_back();
    }
    // Popping restores the enclosing rect. An empty stack switches the scissor test off.
    if (!_scissorStack.empty()) {
        const IRect& r = _scissorStack.back();
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.x, r.y, r.width, r.height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

void RenderDeviceGLES2::PushClipPlane(float x1, float y1, float x2, float y2) {
    const math::Matrix4 m = _currentMatrix[static_cast<int>(MatrixMode::ModelView)] *
                            _currentMatrix[static_cast<int>(MatrixMode::Projection)];
    const math::Vector3 p1 = math::Vector3(x1, y1, 0.0f).TransformCoord(m);
    const math::Vector3 p2 = math::Vector3(x2, y2, 0.0f).TransformCoord(m);
    // A mirroring transformation turns the line's direction: the kept side follows it.
    const float d = m.m[0][0] * m.m[1][1] - m.m[1][0] * m.m[0][1];
    // The line through p1 and p2 is stored as a*x + b*y + c, which is 0 at both points. For
    // example, p1 (0,0) and p2 (1,0) give a = 0, b = -1, c = 0.
    float a = p2.y - p1.y;
    float b = p1.x - p2.x;
    float c = p2.x * p1.y - p2.y * p1.x;
    if (d < 0.0f) {
        a = -a;
        b = -b;
        c = -c;
    }
    // Normalizing makes a*x + b*y + c a distance in clip units. For example, (0,0) to (2,0) gives
    // b = -2 and length 2, so b becomes -1.
    const float length = std::sqrt(a * a + b * b);
    // Two equal points give no line: nothing is cut away, rather than dividing by 0.
    if (length > 0.0f) {
        a /= length;
        b /= length;
        c /= length;
    } else {
        a = 0.0f;
        b = 0.0f;
        c = 1.0f;
    }
    _clipPlanes.push_back({a, b, c});
    // Marks the stencil as stale, so the next PrepareDraw fills it again.
    _clipApplied = false;
}

void RenderDeviceGLES2::PopClipPlane() {
    Assert(!_clipPlanes.empty());
    if (!_clipPlanes.empty()) {
        _clipPlanes.pop_back();
    }
    _clipApplied = false;
}

// Redraws the stencil only after the planes change or a frame begins. The clip square is cut by
// each plane in turn. The remaining polygon is then written into the stencil with a fresh
// reference, so later draws pass only where the stencil holds that reference.
void RenderDeviceGLES2::ApplyClipPlanes(bool restoreBuffers) {
    if (_clipApplied) {
        return;
    }
    _clipApplied = true;
    if (_clipPlanes.empty()) {
        SetStencilTest(false);
        return;
    }
    // The polygon starts as the whole -1 to 1 clip square, with its corners in order around the
    // edge.
    _clipPolygon.assign(
        {FPoint(-1.0f, -1.0f), FPoint(1.0f, -1.0f), FPoint(1.0f, 1.0f), FPoint(-1.0f, 1.0f)});
    for (const ClipPlane& plane : _clipPlanes) {
        ClipSpace::ClipPolygon(_clipPolygon, plane.a, plane.b, plane.c, _clipScratch);
    }
    if (_clipPolygon.empty()) {
        // Nothing is left to draw into: every fragment fails the test.
        SetStencilTest(true);
        SetStencilFunc(StencilFunc::Never, 0, 0xffffffffu);
        SetStencilOp(StencilOp::Keep, StencilOp::Keep, StencilOp::Keep);
        return;
    }

    // Each fill writes a new reference. Pixels marked by an earlier polygon in this frame then
    // fail the Equal test without the stencil being cleared. After 255 the reference wraps to 1,
    // skipping 0, the value BeginScene clears to; BeginScene also resets the reference to 1.
    const int ref = _stencilRef;
    _stencilRef = ref + 1 > 255 ? 1 : ref + 1;
    SetStencilTest(true);
    // With Never and Replace on fail, every fragment of the fill fails. Each one writes ref into
    // the stencil and leaves colour and depth untouched.
    SetStencilFunc(StencilFunc::Never, ref, 0xffffffffu);
    SetStencilOp(StencilOp::Replace, StencilOp::Keep, StencilOp::Keep);

    g_clipTriangles.clear();
    // Fan triangulation from vertex 0 turns n points into n - 2 triangles; a square gives 2
    // triangles of 18 floats. This works because cutting the convex square by lines keeps it
    // convex.
    for (size_t i = 1; i + 1 < _clipPolygon.size(); ++i) {
        for (const FPoint& p : {_clipPolygon[0], _clipPolygon[i], _clipPolygon[i + 1]}) {
            g_clipTriangles.push_back(p.x);
            g_clipTriangles.push_back(p.y);
            g_clipTriangles.push_back(0.0f);
        }
    }

    GLint arrayBuffer = 0;
    GLint elementBuffer = 0;
    // Bindings are read back only for buffer draws. Client-memory draws already had them unbound
    // in PrepareDraw.
    if (restoreBuffers) {
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    }
    // Unbinding makes the fill's attribute pointer read as an address in g_clipTriangles.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    ShaderProgramGLES2* clip = GetBuiltInProgram(BuiltInProgram::ClipFill);
    if (clip != nullptr) {
        // The caller's special shader is set again afterwards, so the fill never
        // changes which program the draw uses.
        ShaderProgram* callerShader = _specShader;
        BeginShader(clip);
        // Switches off the draw program's arrays before the fill sets its own. The fill disables
        // its arrays afterwards, so the zero mask still matches GL, and ApplyShaderState
        // re-enables the draw's arrays.
        DisableAllAttributes();
        clip->EnableAttributes(ClipVertexDeclaration, g_clipTriangles.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(g_clipTriangles.size() / 3));
        clip->DisableAttributes(ClipVertexDeclaration);
        EndShader(clip);
        _specShader = callerShader;
    }

    if (restoreBuffers) {
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(elementBuffer));
    }
    // Leaves the stencil unchanged by later draws and passes them only inside the polygon written
    // with ref.
    SetStencilOp(StencilOp::Keep, StencilOp::Keep, StencilOp::Keep);
    SetStencilFunc(StencilFunc::Equal, ref, 0xffffffffu);
}

}  // namespace Render

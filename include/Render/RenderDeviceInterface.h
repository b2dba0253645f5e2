// The engine's abstract render device: window binding, the frame bracket, the
// logical screen with its viewport mapping, projections and the two matrix stacks,
// the render state (blending, depth, culling, stencil, the draw mode and shaders,
// scissor rectangles and clip planes), drawing from client memory or GPU buffers,
// rendering into off-screen targets, the registry of GPU objects and the
// capability queries. Its only implementation
// is Render::RenderDeviceGLES2, reached everywhere through Render::device.
// Depends on the value types (rectangles, matrices, colours) and the checks.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "Render/VertexDeclaration.h"
#include "Utils/ClipEdges.h"
#include "Utils/Color.h"
#include "Utils/FRect.h"
#include "Utils/IRect.h"
#include "Utils/Matrix4.h"
#include "Utils/Vector3.h"

namespace Platform {
class Window;
}

namespace SceneGraph {
class Material;
}

class RestorableObject;

// Which current matrix the matrix operations work on.
enum class MatrixMode : int32_t { ModelView = 0, Projection = 1 };

enum class PrimitiveType : int32_t {
    Points = 0,
    Lines = 1,
    LineStrip = 2,
    Triangles = 3,
    TriangleStrip = 4,
    TriangleFan = 5
};

// The device's draw mode, which picks the built-in program of a draw.
enum class ShaderType : int32_t {
    // Vertex colour times the texture.
    Standard = 0,
    // Vertex colour with the texture's alpha.
    TextureAlpha = 4,
    // Texture colour with the vertex alpha.
    VertexAlpha = 5,
    Untextured = 6,
    // Two textures: the second multiplies the alpha.
    AlphaMask = 12,
    // Two textures added with a bias.
    AddBiased = 16
};

enum class BlendMode : int32_t {
    Disable = 0,
    Normal = 1,
    Multiply = 2,
    Add = 3,
    Copy = 4,
    // Darkens by the inverse of the source colour.
    Darken = 5,
    ReverseSubtract = 6,
    Premultiplied = 7
};

enum class StencilFunc : int32_t {
    Never = 0,
    Less = 1,
    LessEqual = 2,
    Greater = 3,
    GreaterEqual = 4,
    Equal = 5,
    NotEqual = 6,
    Always = 7
};

enum class StencilOp : int32_t {
    Keep = 0,
    Zero = 1,
    Replace = 2,
    Increment = 3,
    IncrementWrap = 4,
    Decrement = 5,
    DecrementWrap = 6,
    Invert = 7
};

namespace Render {

class Bindable;
class CubeTexture;
class Image;
class Texture;
class VolumeTexture;
class ShaderProgram;
class Target;
struct TargetDescription;
class VertexBuffer;
class IndexBuffer;

// Texture channels 0 to 3 are used by drawing; texture creation needs one more unit.
constexpr int MAX_USED_CHANNELS = 4;

class RenderDeviceInterface {
public:
    virtual ~RenderDeviceInterface() = default;

    // Binds the device to the program's window for rendering. The interface itself
    // cannot bind: a device that does not override this reports a halt.
    virtual void BindWindowGL(const Platform::Window* window, int width, int height);

    virtual void SetViewport(int x, int y, int width, int height) = 0;
    virtual IRect GetViewport() = 0;
    virtual void SetOrthoProjection(float width, float height, float zNear, float zFar) = 0;
    virtual void ReleaseWindowGL() = 0;
    virtual void SetFrustum(float left, float right, float bottom, float top, float zNear,
                            float zFar) = 0;
    virtual void SetMatrixMode(MatrixMode mode) = 0;
    virtual MatrixMode GetMatrixMode() = 0;
    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;
    virtual void LoadIdentity() = 0;
    virtual math::Matrix4 GetMatrix(MatrixMode mode) = 0;
    virtual void LoadMatrix(const math::Matrix4& matrix) = 0;
    virtual void MultMatrix(const math::Matrix4& matrix) = 0;
    virtual void Translate(const math::Vector3& offset) = 0;
    virtual void Rotate(const math::Vector3& axis, float degrees) = 0;
    virtual void Scale(float x, float y, float z) = 0;
    virtual int GetMatrixStackSize(MatrixMode mode) = 0;
    virtual void SetScreenProjection() = 0;
    virtual void SetViewportOrtho(int x, int y, int width, int height) = 0;
    virtual void ResetViewport() = 0;
    virtual void EndScene() = 0;
    virtual void BeginScene() = 0;
    virtual void SetDepthWrite(bool enable) = 0;
    virtual void Present() = 0;
    virtual void RegisterDeviceObject(RestorableObject* object) = 0;
    virtual void UnregisterDeviceObject(RestorableObject* object) = 0;
    virtual void LogDeviceInfo() = 0;
    virtual bool NeedsLetterbox() = 0;
    virtual bool NeedsPillarbox() = 0;
    // The logical screen inside the whole back buffer, in logical units.
    virtual FRect GetVisibleScreenRect() = 0;
    // Where the logical screen is shown, in back-buffer pixels.
    virtual FRect GetScreenViewportRect() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int GetBackBufferWidth() = 0;
    virtual int GetBackBufferHeight() = 0;
    virtual void SetVSync(int interval) = 0;
    virtual int GetVSync() = 0;
    virtual bool IsFeatureSupported(int feature, int value) = 0;
    virtual bool IsFeatureSupportedEx(int feature, int value) = 0;
    virtual int GetMaxTextureUnits() = 0;
    // A second context, sharing the main one's objects, for the calling thread.
    virtual void CreateGLContext() = 0;
    virtual void DestroyGLContext() = 0;
    // Waits until the GPU has finished all drawing.
    virtual void Finish() = 0;
    virtual void SetScreenSize(int width, int height) = 0;
    virtual void SetBackBufferSize(int width, int height) = 0;

    // Textures. Creation and updates work on the last texture unit, so that the
    // textures bound for drawing stay bound.
    virtual void UploadCubeTexture(CubeTexture* cube) = 0;
    virtual void UploadVolumeTexture(VolumeTexture* volume) = 0;
    // Creates the GL texture when name is 0, then fills it from the image.
    virtual void CreateGLTexture(const Image& image, unsigned& name, bool linear, bool clamp,
                                 const std::string& id) = 0;
    // Uploads another image into the texture's GL texture without keeping it.
    virtual void UploadTextureData(Texture* texture, const Image& image) = 0;
    virtual void UploadTexture(Texture* texture) = 0;
    // Replaces a rectangle of an uploaded texture; pixels hold width x height pixels
    // of the texture's layout, rows packed.
    virtual void UpdateTextureRegion(Texture* texture, int x, int y, int width, int height,
                                     const void* pixels) = 0;
    virtual void DoUploadTexture(Texture* texture) = 0;
    virtual void ReleaseCubeTexture(CubeTexture* cube) = 0;
    virtual void ReleaseVolumeTexture(VolumeTexture* volume) = 0;
    // Frees the GPU texture of a texture being destroyed; otherwise keeps its name
    // with a 1 x 1 image.
    virtual void ReleaseTexture(Texture* texture) = 0;
    virtual void BindCubeTexture(CubeTexture* cube, int channel, int drawFlags) = 0;
    virtual void BindVolumeTexture(VolumeTexture* volume, int channel, int drawFlags) = 0;
    // Binds for drawing; a texture nobody began to use is loaded first.
    virtual void BindTexture(Texture* texture, int channel, int drawFlags) = 0;
    virtual bool NeedsPowerOfTwoTextures() = 0;
    // Bytes of GPU memory that the uploaded textures hold.
    virtual unsigned GetTextureMemory() = 0;
    // Maps a quad and its texture rectangle into the current texture's GPU rectangle
    // when that texture needs it; otherwise both stay as they are.
    virtual void TransformCurrentUV(FRect& rect, FRect& uv) = 0;
    // Fixed-function state. Blending, depth and culling change GL only when the
    // value differs from the cached one.
    virtual void SetBlendMode(BlendMode mode) = 0;
    virtual BlendMode GetBlendMode() = 0;
    virtual void SetDepthTest(bool enable) = 0;
    virtual void SetCulling(bool enable) = 0;
    virtual void SetColorMask(bool red, bool green, bool blue, bool alpha) = 0;
    virtual void SetStencilTest(bool enable) = 0;
    virtual void SetStencilFunc(StencilFunc func, int ref, unsigned mask) = 0;
    virtual void SetStencilOp(StencilOp fail, StencilOp depthFail, StencilOp pass) = 0;
    // Clears the colour buffer to c.
    virtual void Clear(const Color& c) = 0;
    virtual void ClearDepth() = 0;
    virtual void SetDefaultStates() = 0;

    // The colour every draw is tinted with; sent as "u_color" to programs that have it.
    virtual void SetCurrentColor(const Color& color) = 0;
    virtual Color GetCurrentColor() = 0;
    virtual void SetCurrentTexture(Texture* texture) = 0;
    virtual Texture* GetCurrentTexture() = 0;
    // Forgets the current texture and program, so the next draw binds its program again.
    virtual void ResetBindings() = 0;

    // Draw mode 0 (textured) or 6 (untextured).
    virtual void EnableTexturing(bool enable) = 0;
    virtual bool IsTexturingEnabled() = 0;
    // A special shader overrides the draw mode until it is ended.
    virtual void BeginShader(ShaderProgram* program) = 0;
    virtual void EndShader(ShaderProgram* program) = 0;
    virtual ShaderProgram* GetSpecShader() = 0;
    virtual bool IsSkinningShaderAvailable(int unused) = 0;
    // Binds what a mesh's material draws with to channel 0: its extra bindable when
    // set, otherwise its texture; a material with neither binds nothing.
    virtual void ApplyMaterial(const boost::intrusive_ptr<SceneGraph::Material>& material) = 0;

    // Prepares a draw: clip planes, program, attributes and uniforms. Without a
    // client pointer the element offsets are offsets into the bound buffers.
    virtual void SetVertexDeclaration(VertexDeclaration decl, const void* vertexData) = 0;
    virtual void ApplyShaderState(VertexDeclaration decl, const void* vertexData) = 0;
    virtual void DrawPrimitives(PrimitiveType type, const void* vertices, VertexDeclaration decl,
                                int first, int count) = 0;
    virtual void DrawVertexBuffer(PrimitiveType type, VertexBuffer* buffer, int first,
                                  int count) = 0;
    virtual void DrawIndexedPrimitives(PrimitiveType type, const void* vertices,
                                       VertexDeclaration decl, const uint16_t* indices,
                                       int startIndex, int count) = 0;
    virtual void DrawIndexed(PrimitiveType type, VertexBuffer* vertices, IndexBuffer* indices,
                             int startIndex, int count) = 0;

    // Scissor rectangles in drawing coordinates; each pushed one is cut to the last.
    virtual void PushScissor(const IRect& rect, ClipEdges edges) = 0;
    virtual void PopScissor() = 0;
    // Keeps what lies right of the directed line from (x1, y1) to (x2, y2) in a
    // y-up drawing space; applied through the stencil buffer at the next draw.
    virtual void PushClipPlane(float x1, float y1, float x2, float y2) = 0;
    virtual void PopClipPlane() = 0;

    // Render targets. A new target comes with one reference, the device's, which
    // DeleteRenderTarget gives back; whoever keeps the target beyond that holds a
    // reference of its own. The target dies with its last reference, and its GL
    // objects and counted memory go with it.
    virtual Target* CreateRenderTarget(int width, int height,
                                       const TargetDescription& description) = 0;
    // Releases the device's reference and sets the pointer to null.
    virtual void DeleteRenderTarget(Target*& target) = 0;
    // Deletes the target's GL objects and takes its memory off the counter.
    virtual void ReleaseTargetObjects(Target* target) = 0;
    // Binds the target's colour texture for drawing.
    virtual void BindTargetTexture(Target* target, int channel, int drawFlags) = 0;
    // Draws go into the target, over its asked size with an orthographic projection,
    // until EndRenderTo restores the viewport, projection and matrix mode of before.
    // Rendering into targets does not nest.
    virtual void BeginRenderTo(Target* target) = 0;
    virtual void EndRenderTo() = 0;
    // The same into an uploaded texture, colour only.
    virtual void BeginRenderToColorOnly(Texture* texture) = 0;
    virtual void EndRenderToColorOnly() = 0;

    // Marks the device as rendering into a target (the argument is not read); a
    // second enter before the leave, or a leave without an enter, is reported.
    void EnterRenderToTarget(Target* target);
    void LeaveRenderToTarget();
    bool IsRenderingToTarget() const { return _isRenderingToTarget; }

    float GetDefaultNear() const { return _defaultNear; }
    float GetDefaultFar() const { return _defaultFar; }
    float GetCurrentNear() const { return _currentNear; }
    float GetCurrentFar() const { return _currentFar; }
    int GetPixelScale() const { return _pixelScale; }

protected:
    float _defaultNear = -1000.0f;
    float _defaultFar = 1000.0f;
    // The planes of the last projection set.
    float _currentNear = 0.0f;
    float _currentFar = 0.0f;
    // Viewports of render targets are in target pixels times this.
    int32_t _pixelScale = 1;
    // Every live GPU object that must hear of a lost context.
    std::set<RestorableObject*> _deviceObjects;
    bool _isRenderingToTarget = false;
};

// The one render device of the program.
extern RenderDeviceInterface* device;

}  // namespace Render

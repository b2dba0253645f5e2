// The render device on EGL 1.4 and OpenGL ES 2.0: binding to the program's X11
// window (or, without a display, to a pbuffer on Mesa's surfaceless platform), the
// frame bracket with vertical sync, the logical screen with letterbox and pillarbox
// bars, projections and the two matrix stacks, the cached render state, scissor
// and stencil clipping, drawing through the built-in shader programs, and render
// targets on one scratch framebuffer.
// EGL handles are kept as opaque pointers so that this header pulls in no EGL or
// window-system headers.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "Render/RenderDeviceInterface.h"
#include "Utils/FPoint.h"

namespace Render {

class ShaderProgramGLES2;

// The programs the device builds when it binds: one per draw mode (two for the
// alpha mask, by the number of texture-coordinate sets) and the clip fill.
enum class BuiltInProgram {
    Standard,
    TextureAlpha,
    VertexAlpha,
    Untextured,
    AlphaMask,
    AlphaMask2,
    AddBiased,
    ClipFill,
    Count
};

// Calls glGetError until the GL reports no more errors.
void ClearGLErrors();

// What rendering into a target restores when it ends.
struct RenderTargetEntry {
    // The GL viewport, in back-buffer pixels.
    IRect viewport;
    MatrixMode matrixMode = MatrixMode::ModelView;
    float zNear = 0.0f;
    float zFar = 0.0f;
};

// The render device's render-target stack: one entry for each begin of rendering
// into a target that has not ended yet, the latest last. Process-wide, built with
// the engine's other global objects. Rendering into targets does not nest, so
// correct use keeps it at most one deep; after a reported nested begin each end
// still restores what its own begin found.
std::vector<RenderTargetEntry>& RenderTargetStack();

class RenderDeviceGLES2 : public RenderDeviceInterface {
public:
    RenderDeviceGLES2() = default;
    ~RenderDeviceGLES2() override = default;

    // The window's display connection must stay open until ReleaseWindowGL. Once
    // the window's display is lost, Present sends no frame.
    void BindWindowGL(const Platform::Window* window, int width, int height) override;
    // Binds to an off-screen pbuffer of the given size on Mesa's surfaceless EGL
    // platform, which needs no display: for tests and machines without a window.
    void BindHeadlessGL(int width, int height);
    void ReleaseWindowGL() override;
    bool IsBound() const { return _context != nullptr; }

    void SetViewport(int x, int y, int width, int height) override;
    IRect GetViewport() override;
    void SetOrthoProjection(float width, float height, float zNear, float zFar) override;
    void SetFrustum(float left, float right, float bottom, float top, float zNear,
                    float zFar) override;
    void SetMatrixMode(MatrixMode mode) override;
    MatrixMode GetMatrixMode() override { return _currentMatrixMode; }
    void PushMatrix() override;
    void PopMatrix() override;
    void LoadIdentity() override;
    math::Matrix4 GetMatrix(MatrixMode mode) override;
    void LoadMatrix(const math::Matrix4& matrix) override;
    void MultMatrix(const math::Matrix4& matrix) override;
    void Translate(const math::Vector3& offset) override;
    void Rotate(const math::Vector3& axis, float degrees) override;
    void Scale(float x, float y, float z) override;
    int GetMatrixStackSize(MatrixMode mode) override;
    void SetScreenProjection() override;
    void SetViewportOrtho(int x, int y, int width, int height) override;
    void ResetViewport() override;

    void BeginScene() override;
    void EndScene() override;
    void Present() override;
    void SetDepthWrite(bool enable) override;

    void RegisterDeviceObject(RestorableObject* object) override;
    void UnregisterDeviceObject(RestorableObject* object) override;
    bool IsDeviceObjectRegistered(RestorableObject* object) const;
    void LogDeviceInfo() override;

    bool NeedsLetterbox() override;
    bool NeedsPillarbox() override;
    FRect GetVisibleScreenRect() override;
    FRect GetScreenViewportRect() override;
    int GetWidth() override { return _screenWidth; }
    int GetHeight() override { return _screenHeight; }
    int GetBackBufferWidth() override { return _backBufferWidth; }
    int GetBackBufferHeight() override { return _backBufferHeight; }
    void SetScreenSize(int width, int height) override;
    void SetBackBufferSize(int width, int height) override;

    void SetVSync(int interval) override;
    int GetVSync() override { return _vsyncInterval; }
    bool IsFeatureSupported(int, int) override { return true; }
    bool IsFeatureSupportedEx(int, int) override { return true; }
    int GetMaxTextureUnits() override { return MaxTextureUnits; }
    int GetMaxTextureSize() const { return _maxTextureSize; }
    // True when the GL names the extension anywhere in its extension string.
    virtual bool HasGLExtension(const char* name);

    void CreateGLContext() override;
    void DestroyGLContext() override;
    void Finish() override;

    // Textures (RenderDeviceTextures.cpp).
    void UploadCubeTexture(CubeTexture* cube) override;
    void UploadVolumeTexture(VolumeTexture* volume) override;
    void CreateGLTexture(const Image& image, unsigned& name, bool linear, bool clamp,
                         const std::string& id) override;
    void UploadTextureData(Texture* texture, const Image& image) override;
    void UploadTexture(Texture* texture) override;
    void UpdateTextureRegion(Texture* texture, int x, int y, int width, int height,
                             const void* pixels) override;
    void DoUploadTexture(Texture* texture) override;
    void ReleaseCubeTexture(CubeTexture* cube) override;
    void ReleaseVolumeTexture(VolumeTexture* volume) override;
    void ReleaseTexture(Texture* texture) override;
    void BindCubeTexture(CubeTexture* cube, int channel, int drawFlags) override;
    void BindVolumeTexture(VolumeTexture* volume, int channel, int drawFlags) override;
    void BindTexture(Texture* texture, int channel, int drawFlags) override;
    bool NeedsPowerOfTwoTextures() override { return false; }
    unsigned GetTextureMemory() override { return _textureMemory; }
    void TransformCurrentUV(FRect& rect, FRect& uv) override;
    int GetActiveChannel() const { return _activeChannel; }
    void SetBlendMode(BlendMode mode) override;
    BlendMode GetBlendMode() override { return _blendMode; }
    void SetDepthTest(bool enable) override;
    void SetCulling(bool enable) override;
    void SetColorMask(bool red, bool green, bool blue, bool alpha) override;
    void SetStencilTest(bool enable) override;
    void SetStencilFunc(StencilFunc func, int ref, unsigned mask) override;
    void SetStencilOp(StencilOp fail, StencilOp depthFail, StencilOp pass) override;
    void Clear(const Color& c) override;
    void ClearDepth() override;
    void SetDefaultStates() override;

    void SetCurrentColor(const Color& color) override;
    Color GetCurrentColor() override { return _currentColor; }
    void SetCurrentTexture(Texture* texture) override { _currentTexture = texture; }
    Texture* GetCurrentTexture() override { return _currentTexture; }
    void ResetBindings() override;

    void EnableTexturing(bool enable) override;
    bool IsTexturingEnabled() override { return _drawMode != ShaderType::Untextured; }
    // The draw mode that a texture bound to channel with drawFlags asks for
    // (0x10000 keeps the current one); a special shader keeps it too.
    void SelectDrawMode(int channel, int drawFlags);
    ShaderType GetDrawMode() const { return _drawMode; }
    void BeginShader(ShaderProgram* program) override;
    void EndShader(ShaderProgram* program) override;
    ShaderProgram* GetSpecShader() override { return _specShader; }
    void ClearSpecShader() { _specShader = nullptr; }
    bool IsSkinningShaderAvailable(int unused) override;
    void ApplyMaterial(const boost::intrusive_ptr<SceneGraph::Material>& material) override;
    // A program that gives up its GL program or is destroyed is forgotten, so that
    // the next draw neither keeps a stale GL program nor touches a freed object.
    void OnShaderReleased(ShaderProgram* program);
    // A built-in program; null before binding, after release or when it failed to build.
    static ShaderProgramGLES2* GetBuiltInProgram(BuiltInProgram which);

    // The single device, built on first use after the log (static set-up row 4).
    static RenderDeviceGLES2& Instance();
    // The program the GPU uses now; null before the first draw.
    ShaderProgram* GetCurrentShader() const { return _currentShader; }

    void SetVertexDeclaration(VertexDeclaration decl, const void* vertexData) override;
    void ApplyShaderState(VertexDeclaration decl, const void* vertexData) override;
    void DrawPrimitives(PrimitiveType type, const void* vertices, VertexDeclaration decl, int first,
                        int count) override;
    void DrawVertexBuffer(PrimitiveType type, VertexBuffer* buffer, int first, int count) override;
    void DrawIndexedPrimitives(PrimitiveType type, const void* vertices, VertexDeclaration decl,
                               const uint16_t* indices, int startIndex, int count) override;
    void DrawIndexed(PrimitiveType type, VertexBuffer* vertices, IndexBuffer* indices,
                     int startIndex, int count) override;

    void PushScissor(const IRect& rect, ClipEdges edges) override;
    void PopScissor() override;
    void PushClipPlane(float x1, float y1, float x2, float y2) override;
    void PopClipPlane() override;

    // Render targets (RenderDeviceTargets.cpp).
    Target* CreateRenderTarget(int width, int height,
                               const TargetDescription& description) override;
    void DeleteRenderTarget(Target*& target) override;
    void ReleaseTargetObjects(Target* target) override;
    void BindTargetTexture(Target* target, int channel, int drawFlags) override;
    void BeginRenderTo(Target* target) override;
    void EndRenderTo() override;
    void BeginRenderToColorOnly(Texture* texture) override;
    void EndRenderToColorOnly() override;
    // The target drawn into now; null otherwise and while drawing into a texture.
    Target* GetCurrentRenderTarget() const { return _currentTarget; }
    unsigned GetScratchFramebuffer() const { return _scratchFramebuffer; }

private:
    enum class Surface { Window, Pbuffer };
    // Applies a bindable's changed sampler state to the texture bound on the active
    // channel.
    void ApplySamplerState(Bindable* object);
    // Makes the channel the active one when it is not.
    void SelectChannel(int channel);
    // Selects the scratch unit for texture creation.
    void SelectScratchUnit();
    // Creates a target's colour texture and depth and stencil buffers and counts
    // their memory.
    void CreateTargetObjects(Target* target);
    // Pushes what the end of rendering into a target restores (saved: the GL
    // viewport found at the begin) and selects a viewport and an orthographic
    // projection over width x height.
    void EnterTargetViewport(const IRect& saved, int width, int height);
    // Restores what the matching EnterTargetViewport saved.
    void LeaveTargetViewport();
    // Takes the scratch framebuffer's attachments off and draws to the window again.
    void DetachScratchFramebuffer();
    // A new context holds no textures and has unit 0 active: forgets every counted
    // byte, the current texture and target and the active channel.
    void ResetTextureState();
    void SubtractTextureMemory(unsigned bytes);
    // The binding steps shared by the window and the pbuffer: initialise the display
    // that the caller got, choose a configuration, make the surface and the context.
    void Bind(void* display, Surface kind, uintptr_t nativeWindow, int width, int height);
    // Every change of a current matrix makes the next draw send "u_modelview" again.
    math::Matrix4& Current() {
        _uniformsSent = false;
        return _currentMatrix[static_cast<int>(_currentMatrixMode)];
    }
    void BuildBuiltInPrograms();
    void ReleaseBuiltInPrograms();
    // Prepares a draw; false when there is nothing that could be drawn.
    bool PrepareDraw(VertexDeclaration decl, const void* vertexData);
    // Fills the stencil with the clip polygon of the pushed planes (once after each
    // change); restoreBuffers keeps the caller's buffer bindings.
    void ApplyClipPlanes(bool restoreBuffers);
    // Points the attributes of the program in use at the vertices and switches off
    // every array that an earlier draw left on but this one does not feed.
    void EnableAttributes(ShaderProgram* program, VertexDeclaration decl, const void* base);
    void DisableAllAttributes();
    void SendUniforms();

    struct ClipPlane {
        float a, b, c;
    };

    // The window bound, while it is; null with a pbuffer.
    const Platform::Window* _window = nullptr;
    void* _display = nullptr;
    void* _context = nullptr;
    void* _surface = nullptr;
    void* _config = nullptr;

    Color _currentColor;
    Texture* _currentTexture = nullptr;
    ShaderProgram* _specShader = nullptr;
    BlendMode _blendMode = BlendMode::Normal;
    bool _culling = false;
    bool _depthTest = false;
    bool _depthWrite = false;
    // The standard uniforms reached the program in use; the colour has a flag of its
    // own, so a colour change alone re-sends only "u_color".
    bool _uniformsSent = false;
    bool _colorSent = false;
    ShaderType _drawMode = ShaderType::Standard;
    ShaderProgram* _currentShader = nullptr;
    // Vertex attribute arrays switched on, one bit per location.
    uint32_t _enabledAttributes = 0;

    int32_t _screenWidth = -1;
    int32_t _screenHeight = -1;
    int32_t _backBufferWidth = 0;
    int32_t _backBufferHeight = 0;
    int32_t MaxTextureUnits = 2;
    int32_t _maxTextureSize = 0;
    // Render targets draw through this framebuffer.
    unsigned _scratchFramebuffer = 0;
    Target* _currentTarget = nullptr;

    MatrixMode _currentMatrixMode = MatrixMode::ModelView;
    std::deque<math::Matrix4> _matrixStack[2];
    math::Matrix4 _currentMatrix[2];

    // Scissor rectangles in window pixels, each already cut to the one below.
    std::vector<IRect> _scissorStack;
    // Clip planes (a x + b y + c >= 0 is kept) in normalized device coordinates.
    std::vector<ClipPlane> _clipPlanes;
    std::vector<FPoint> _clipPolygon;
    std::vector<FPoint> _clipScratch;
    // The stencil holds the polygon of the planes pushed now.
    bool _clipApplied = false;
    // Each clip polygon of a frame gets its own stencil value, from 1 on.
    int32_t _stencilRef = 1;
    int32_t _vsyncInterval = 1;

    std::string _glExtensions;
    bool _glExtensionsRead = false;
    // The context of CreateGLContext (one at a time).
    void* _extraContext = nullptr;

    // The texture unit last selected for drawing (0 to MAX_USED_CHANNELS - 1).
    int32_t _activeChannel = 0;
    unsigned _textureMemory = 0;
    // Bytes counted per cube map, by GL name.
    std::map<unsigned, unsigned> _cubeTextureMemory;
    // Bytes counted per live render target. An entry also marks the target's GL
    // names as this context's: a target made in a context that is gone has none,
    // and its names are forgotten rather than deleted in the new one.
    std::map<const Target*, unsigned> _targetMemory;
    // The targets whose creation reference the device still holds.
    std::unordered_set<Target*> _createdTargets;
};

}  // namespace Render

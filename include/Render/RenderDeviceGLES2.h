// The render device on EGL 1.4 and OpenGL ES 2.0: binding to the program's X11
// window (or, without a display, to a pbuffer on Mesa's surfaceless platform), the
// frame bracket with vertical sync, the logical screen with letterbox and pillarbox
// bars, projections and the two matrix stacks.
// EGL handles are kept as opaque pointers so that this header pulls in no EGL or
// window-system headers.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "Render/RenderDeviceInterface.h"

namespace Render {

// Calls glGetError until the GL reports no more errors.
void ClearGLErrors();

class RenderDeviceGLES2 : public RenderDeviceInterface {
public:
    RenderDeviceGLES2() = default;
    ~RenderDeviceGLES2() override = default;

    // The window's display connection must stay open until ReleaseWindowGL.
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
    bool HasGLExtension(const char* name);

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
    Texture* GetCurrentTexture() override { return _currentTexture; }
    void SetCurrentTexture(Texture* texture) override { _currentTexture = texture; }
    int GetActiveChannel() const { return _activeChannel; }

private:
    enum class Surface { Window, Pbuffer };
    // Applies a bindable's changed sampler state to the texture bound on the active
    // channel.
    void ApplySamplerState(Bindable* object);
    // Makes the channel the active one when it is not.
    void SelectChannel(int channel);
    // Selects the scratch unit for texture creation.
    void SelectScratchUnit();
    // A new context holds no textures and has unit 0 active: forgets every counted
    // byte, the current texture and the active channel.
    void ResetTextureState();
    void SubtractTextureMemory(unsigned bytes);
    // The binding steps shared by the window and the pbuffer: initialise the display
    // that the caller got, choose a configuration, make the surface and the context.
    void Bind(void* display, Surface kind, uintptr_t nativeWindow, int width, int height);
    math::Matrix4& Current() { return _currentMatrix[static_cast<int>(_currentMatrixMode)]; }

    void* _display = nullptr;
    void* _context = nullptr;
    void* _surface = nullptr;
    void* _config = nullptr;

    bool _depthWrite = false;

    int32_t _screenWidth = -1;
    int32_t _screenHeight = -1;
    int32_t _backBufferWidth = 0;
    int32_t _backBufferHeight = 0;
    int32_t MaxTextureUnits = 2;
    int32_t _maxTextureSize = 0;
    // Render targets draw through this framebuffer.
    unsigned _scratchFramebuffer = 0;

    MatrixMode _currentMatrixMode = MatrixMode::ModelView;
    std::deque<math::Matrix4> _matrixStack[2];
    math::Matrix4 _currentMatrix[2];

    // Each clip polygon of a frame gets its own stencil value, from 1 on.
    int32_t _stencilRef = 1;
    int32_t _vsyncInterval = 1;

    std::string _glExtensions;
    bool _glExtensionsRead = false;
    // The context of CreateGLContext (one at a time).
    void* _extraContext = nullptr;

    // The texture unit last selected for drawing (0 to MAX_USED_CHANNELS - 1).
    int32_t _activeChannel = 0;
    Texture* _currentTexture = nullptr;
    unsigned _textureMemory = 0;
    // Bytes counted per cube map, by GL name.
    std::map<unsigned, unsigned> _cubeTextureMemory;
};

}  // namespace Render

// The render device on EGL 1.4 and OpenGL ES 2.0: binding to the program's X11
// window (or, without a display, to a pbuffer on Mesa's surfaceless platform), the
// frame bracket with vertical sync, the logical screen with letterbox and pillarbox
// bars, projections and the two matrix stacks.
// EGL handles are kept as opaque pointers so that this header pulls in no EGL or
// window-system headers.
#pragma once

#include <deque>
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

private:
    enum class Surface { Window, Pbuffer };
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
};

}  // namespace Render

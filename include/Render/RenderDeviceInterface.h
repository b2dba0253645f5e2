// The engine's abstract render device: window binding, the frame bracket, the
// logical screen with its viewport mapping, projections and the two matrix stacks,
// the registry of GPU objects and the capability queries. Its only implementation
// is Render::RenderDeviceGLES2, reached everywhere through Render::device.
// Depends on the value types (rectangles, matrices) and the checks.
#pragma once

#include <cstdint>
#include <set>

#include "Utils/FRect.h"
#include "Utils/IRect.h"
#include "Utils/Matrix4.h"
#include "Utils/Vector3.h"

namespace Platform {
class Window;
}

class RestorableObject;

// Which current matrix the matrix operations work on.
enum class MatrixMode : int32_t { ModelView = 0, Projection = 1 };

namespace Render {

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

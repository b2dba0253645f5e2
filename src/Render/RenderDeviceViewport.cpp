// The GLES2 device's logical screen: letterbox and pillarbox bars, the mapping of
// logical viewports into the back buffer, the projections and the two matrix
// stacks. Matrices take row vectors: each operation multiplies its new factor in
// front of the current matrix, so the factor applies first.
#include <GLES2/gl2.h>

#include <cmath>

#include "Render/RenderDeviceGLES2.h"
#include "Utils/Checks.h"

namespace Render {

namespace {

// Aspect ratios closer than this are shown stretched, without bars.
constexpr float kAspectTolerance = 0.005f;

// Rounds half up by flooring after adding one half, so 2.5 gives 3 and -2.5 gives -2.
float RoundHalfUp(float value) {
    return std::floor(value + 0.5f);
}

// The screen's viewport in whole back-buffer pixels, each edge rounded half up:
// SetViewport maps logical viewports into it and GetViewport maps them back out.
struct WholePixelRect {
    float x;
    float y;
    float width;
    float height;
};

// Each edge is rounded on its own and the size is the difference of the rounded edges, so xStart
// 0.4 and xEnd 10.6 give x 0 and width 11, not a rounded 10.2.
WholePixelRect WholePixels(const FRect& r) {
    const float xStart = RoundHalfUp(r.xStart);
    const float yStart = RoundHalfUp(r.yStart);
    return {xStart, yStart, RoundHalfUp(r.xEnd) - xStart, RoundHalfUp(r.yEnd) - yStart};
}

}  // namespace

void RenderDeviceGLES2::SetScreenSize(int width, int height) {
    _screenWidth = width;
    _screenHeight = height;
}

// An unchanged size returns before touching the GL viewport; any change resets it to the whole
// back buffer, bars included.
void RenderDeviceGLES2::SetBackBufferSize(int width, int height) {
    if (width == _backBufferWidth && height == _backBufferHeight) {
        return;
    }
    _backBufferWidth = width;
    _backBufferHeight = height;
    ResetViewport();
}

// True when the logical screen is wider than the back buffer by at least the tolerance, so bars go
// above and below the screen.
bool RenderDeviceGLES2::NeedsLetterbox() {
    const float screen = static_cast<float>(_screenWidth) / static_cast<float>(_screenHeight);
    const float back = static_cast<float>(_backBufferWidth) / static_cast<float>(_backBufferHeight);
    return std::fabs(screen - back) >= kAspectTolerance && screen > back;
}

// True when the back buffer is wider than the logical screen by at least the tolerance, so bars go
// left and right.
bool RenderDeviceGLES2::NeedsPillarbox() {
    const float screen = static_cast<float>(_screenWidth) / static_cast<float>(_screenHeight);
    const float back = static_cast<float>(_backBufferWidth) / static_cast<float>(_backBufferHeight);
    return std::fabs(screen - back) >= kAspectTolerance && back > screen;
}

// The screen's area in back-buffer pixels, centred between the bars. With a 1920x1080 back buffer
// and a 1024x768 screen, the pillarbox case gives used = 1080 * 1.333 = 1440 and bar = 240, so x
// runs 240..1680 and y 0..1080.
FRect RenderDeviceGLES2::GetScreenViewportRect() {
    const float backWidth = static_cast<float>(_backBufferWidth);
    const float backHeight = static_cast<float>(_backBufferHeight);
    const float screen = static_cast<float>(_screenWidth) / static_cast<float>(_screenHeight);
    if (NeedsPillarbox()) {
        const float used = backHeight * screen;
        const float bar = (backWidth - used) / 2.0f;
        return FRect(bar, bar + used, 0.0f, backHeight);
    }
    if (NeedsLetterbox()) {
        const float used = backWidth / screen;
        const float bar = (backHeight - used) / 2.0f;
        return FRect(0.0f, backWidth, bar, bar + used);
    }
    return FRect(0.0f, backWidth, 0.0f, backHeight);
}

// The same bars measured in logical screen units instead of back-buffer pixels, with the screen at
// 0..width. For a 1024x768 screen on a 16:9 back buffer, bar = (768 * 1.7778 - 1024) / 2 = 170.67,
// so x runs 170.67..1194.67.
FRect RenderDeviceGLES2::GetVisibleScreenRect() {
    const float width = static_cast<float>(_screenWidth);
    const float height = static_cast<float>(_screenHeight);
    const float back = static_cast<float>(_backBufferWidth) / static_cast<float>(_backBufferHeight);
    if (NeedsPillarbox()) {
        const float bar = (height * back - width) / 2.0f;
        return FRect(bar, width + bar, 0.0f, height);
    }
    if (NeedsLetterbox()) {
        const float bar = (width / back - height) / 2.0f;
        return FRect(0.0f, width, bar, height + bar);
    }
    return FRect(0.0f, width, 0.0f, height);
}

// Inside a render target the logical rectangle is only scaled by _pixelScale. Otherwise it is
// scaled into the whole-pixel screen rect and shifted past the bar: with that rect at 240, 0,
// 1440, 1080 and a 1024-wide screen, x = 512 maps to 512 * 1440 / 1024 + 240 = 960. The casts
// truncate toward zero.
void RenderDeviceGLES2::SetViewport(int x, int y, int width, int height) {
    if (_isRenderingToTarget) {
        const int k = _pixelScale;
        glViewport(x * k, y * k, width * k, height * k);
        return;
    }
    const WholePixelRect r = WholePixels(GetScreenViewportRect());
    const float screenWidth = static_cast<float>(_screenWidth);
    const float screenHeight = static_cast<float>(_screenHeight);
    glViewport(static_cast<GLint>(static_cast<float>(x) * r.width / screenWidth + r.x),
               static_cast<GLint>(static_cast<float>(y) * r.height / screenHeight + r.y),
               static_cast<GLsizei>(static_cast<float>(width) * r.width / screenWidth),
               static_cast<GLsizei>(static_cast<float>(height) * r.height / screenHeight));
}

// Inverts SetViewport from the GL viewport. With the same numbers, 960 maps back to (960 - 240) *
// 1024 / 1440 = 512. Both directions truncate, and render-target values use integer division.
IRect RenderDeviceGLES2::GetViewport() {
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    if (_isRenderingToTarget) {
        const int k = _pixelScale;
        return IRect(v[0] / k, v[1] / k, v[2] / k, v[3] / k);
    }
    const WholePixelRect r = WholePixels(GetScreenViewportRect());
    const float screenWidth = static_cast<float>(_screenWidth);
    const float screenHeight = static_cast<float>(_screenHeight);
    return IRect(static_cast<int>(screenWidth * (static_cast<float>(v[0]) - r.x) / r.width),
                 static_cast<int>(screenHeight * (static_cast<float>(v[1]) - r.y) / r.height),
                 static_cast<int>(screenWidth * static_cast<float>(v[2]) / r.width),
                 static_cast<int>(screenHeight * static_cast<float>(v[3]) / r.height));
}

// Covers the whole back buffer, bars included, not just the screen rect.
void RenderDeviceGLES2::ResetViewport() {
    glViewport(0, 0, _backBufferWidth, _backBufferHeight);
}

// Sizing the orthographic projection to the viewport's own width and height makes one unit one
// logical pixel inside it.
void RenderDeviceGLES2::SetViewportOrtho(int x, int y, int width, int height) {
    _currentNear = _defaultNear;
    _currentFar = _defaultFar;
    SetOrthoProjection(static_cast<float>(width), static_cast<float>(height), _defaultNear,
                       _defaultFar);
    SetViewport(x, y, width, height);
}

// The projection spans the screen plus both bars, so it covers the whole back buffer. With
// 170.67-unit bars the width is 1024 + 341.33 = 1365.33.
void RenderDeviceGLES2::SetScreenProjection() {
    _currentNear = _defaultNear;
    _currentFar = _defaultFar;
    const FRect r = GetVisibleScreenRect();
    const float barX = r.xStart;
    const float barY = r.yStart;
    SetOrthoProjection(static_cast<float>(_screenWidth) + 2.0f * barX,
                       static_cast<float>(_screenHeight) + 2.0f * barY, -1000.0f, 1000.0f);
    // Logical (0, 0) lands on the inner corner of the bars: the screen is centred.
    math::Matrix4& projection = _currentMatrix[static_cast<int>(MatrixMode::Projection)];
    projection = math::Matrix4::Translation(barX, barY, 0.0f) * projection;
}

// Writes the projection slot whatever the current mode, marks the uniforms as unsent and leaves
// the device in ModelView mode. In the last row, -1 maps x = 0 to -1 and x = width to 2 - 1 = 1.
// With the -1000..1000 range used for the screen, z = -1000 maps to -1 and z = 1000 maps to 1.
void RenderDeviceGLES2::SetOrthoProjection(float width, float height, float zNear, float zFar) {
    _currentMatrix[static_cast<int>(MatrixMode::Projection)] =
        math::Matrix4(2.0f / width, 0.0f, 0.0f, 0.0f,           //
                      0.0f, 2.0f / height, 0.0f, 0.0f,          //
                      0.0f, 0.0f, 2.0f / (zFar - zNear), 0.0f,  //
                      -1.0f, -1.0f, (zNear + zFar) / (zFar - zNear), 1.0f);
    _currentNear = zNear;
    _currentFar = zFar;
    _uniformsSent = false;
    _currentMatrixMode = MatrixMode::ModelView;
}

// Requires Projection mode because it overwrites Current(). The perspective terms are laid out for
// row vectors: -1 in the third row's last column makes w = -z.
void RenderDeviceGLES2::SetFrustum(float left, float right, float bottom, float top, float zNear,
                                   float zFar) {
    Assert(_currentMatrixMode == MatrixMode::Projection);
    Current() = math::Matrix4(2.0f * zNear / (right - left), 0.0f, 0.0f, 0.0f,  //
                              0.0f, 2.0f * zNear / (top - bottom), 0.0f, 0.0f,  //
                              (right + left) / (right - left), (top + bottom) / (top - bottom),
                              -(zFar + zNear) / (zFar - zNear), -1.0f,  //
                              0.0f, 0.0f, -2.0f * zFar * zNear / (zFar - zNear), 0.0f);
    _currentNear = zNear;
    _currentFar = zFar;
}

void RenderDeviceGLES2::SetMatrixMode(MatrixMode mode) {
    _currentMatrixMode = mode;
}

// Returns the live matrix for the mode, not the top of its stack.
math::Matrix4 RenderDeviceGLES2::GetMatrix(MatrixMode mode) {
    return _currentMatrix[static_cast<int>(mode)];
}

// Counts only pushed entries; the current matrix is not on the stack.
int RenderDeviceGLES2::GetMatrixStackSize(MatrixMode mode) {
    return static_cast<int>(_matrixStack[static_cast<int>(mode)].size());
}

// Saves a copy, so later operations change only the current matrix.
void RenderDeviceGLES2::PushMatrix() {
    const int mode = static_cast<int>(_currentMatrixMode);
    _matrixStack[mode].push_back(_currentMatrix[mode]);
}

void RenderDeviceGLES2::PopMatrix() {
    std::deque<math::Matrix4>& stack = _matrixStack[static_cast<int>(_currentMatrixMode)];
    // An unmatched pop is refused: the current matrix stays as it is.
    Assert(!stack.empty());
    if (stack.empty()) {
        return;
    }
    // The saved matrix is restored before its entry is removed.
    Current() = stack.back();
    stack.pop_back();
}

void RenderDeviceGLES2::LoadIdentity() {
    Current() = math::Matrix4();
}

void RenderDeviceGLES2::LoadMatrix(const math::Matrix4& matrix) {
    Current() = matrix;
}

void RenderDeviceGLES2::MultMatrix(const math::Matrix4& matrix) {
    // The given matrix is applied before everything already in Current().
    Current() = matrix * Current();
}

void RenderDeviceGLES2::Translate(const math::Vector3& offset) {
    Current() = math::Matrix4::Translation(offset) * Current();
}

void RenderDeviceGLES2::Rotate(const math::Vector3& axis, float degrees) {
    constexpr float pi = 3.1415927f;
    // Degrees are converted to radians for RotationAxis.
    Current() = math::Matrix4::RotationAxis(axis, degrees * pi / 180.0f) * Current();
}

void RenderDeviceGLES2::Scale(float x, float y, float z) {
    Current() = math::Matrix4::Scaling(x, y, z) * Current();
}

}  // namespace Render

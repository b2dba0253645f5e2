// Binding the GLES2 device through EGL, to an X11 window under Xvfb and to a
// surfaceless pbuffer without any X, and the frame bracket on both.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Core/Log.h"
#include "Platform/Window.h"
#include "Render/RenderDeviceGLES2.h"
#include "Render/RestorableObject.h"
#include "Support/HeadlessGL.h"
#include "Support/LogRecorder.h"
#include "Support/ReportRecorder.h"

namespace {

// A scene begins by clearing to transparent black, raw GL draws into it, and the
// frame is presented.
void DrawOneFrame(Render::RenderDeviceGLES2& device) {
    // The buffer is cleared to red before the scene starts, so the black read right after
    // BeginScene shows that the scene's own clear replaced it; a back buffer that was already
    // black would otherwise pass.
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    device.BeginScene();
    testsupport::ExpectRgb(3, 3, 0, 0, 0, 1);
    // 128/255 comes back as exactly 128 in an 8-bit channel, so the read-back can compare it with
    // no tolerance.
    glClearColor(0.0f, 128.0f / 255.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    testsupport::ExpectRgb(3, 3, 0, 128, 255, 1);
    // The scissor box at (10, 10), 4 x 4, covers pixels 10..13 on both axes: (11, 12) takes the
    // yellow and (9, 12), one column to the left, keeps the blue.
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 10, 4, 4);
    glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Scissoring is switched off again so that later clears, including the next frame's
    // BeginScene, reach the whole buffer.
    glDisable(GL_SCISSOR_TEST);
    testsupport::ExpectRgb(11, 12, 255, 255, 0, 1);
    testsupport::ExpectRgb(9, 12, 0, 128, 255, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    device.EndScene();
    device.Present();
}

// Removes an environment variable for the life of the object.
class ScopedUnsetEnv {
public:
    // The old value is copied into old_ before unsetenv, because the pointer getenv returned need
    // not stay valid once the environment changes.
    explicit ScopedUnsetEnv(const char* name) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        unsetenv(name);
    }
    // A variable that was absent before stays unset; name_ is the caller's pointer, so its string
    // must outlive the object.
    ~ScopedUnsetEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(RenderDeviceBinding, WindowUnderXServerRendersAndPresents) {
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as no display, the same as an unset one.
    if (display == nullptr || *display == '\0') {
        GTEST_SKIP() << "no X display";
    }
    Platform::Window window;
    ASSERT_TRUE(window.Create("Render test", 96, 64, false));
    window.Show();
    Render::RenderDeviceGLES2 device;
    device.BindWindowGL(&window, 96, 64);
    ASSERT_TRUE(device.IsBound());
    EXPECT_EQ(device.GetWidth(), 96);
    EXPECT_EQ(device.GetHeight(), 64);
    EXPECT_EQ(device.GetBackBufferWidth(), 96);
    EXPECT_EQ(device.GetBackBufferHeight(), 64);
    EXPECT_GT(device.GetMaxTextureUnits(), Render::MAX_USED_CHANNELS);
    // Two frames in a row show that the BeginScene, EndScene and Present bracket can repeat on the
    // same surface.
    DrawOneFrame(device);
    DrawOneFrame(device);
    device.ReleaseWindowGL();
    EXPECT_FALSE(device.IsBound());
}

TEST(RenderDeviceBinding, PbufferWithoutAnyXServer) {
    // With DISPLAY gone, the headless binding cannot fall back on an X server.
    ScopedUnsetEnv noDisplay("DISPLAY");
    Render::RenderDeviceGLES2 device;
    EXPECT_EQ(device.GetMaxTextureUnits(), 2);  // before binding
    // Draining the INFO lines logged so far leaves only the binding's own lines for the checks
    // below.
    testsupport::LogRecorder::Instance().Take(Log::INFO);
    device.BindHeadlessGL(64, 48);
    ASSERT_TRUE(device.IsBound());
    // The binding logs what it got, nine captioned lines.
    const std::vector<std::string> log = testsupport::LogRecorder::Instance().Take(Log::INFO);
    const char* const captions[] = {
        "EGL vendor: ",  "EGL version: ", "EGL client API: ",    "EGL extensions: ", "GL vendor: ",
        "GL renderer: ", "GL version: ",  "GL shader version: ", "GL extensions: "};
    ASSERT_EQ(log.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        // rfind with position 0 only matches at the start, so each line must begin with the
        // caption at the same index.
        EXPECT_EQ(log[i].rfind(captions[i], 0), 0u) << log[i];
    }
    // Index 2 is the "EGL client API: " line.
    EXPECT_NE(log[2].find("OpenGL_ES"), std::string::npos);
    EXPECT_EQ(device.GetBackBufferWidth(), 64);
    EXPECT_EQ(device.GetBackBufferHeight(), 48);
    EXPECT_GT(device.GetMaxTextureUnits(), Render::MAX_USED_CHANNELS);
    EXPECT_GT(device.GetMaxTextureSize(), 0);
    GLint viewport[4] = {};
    DrawOneFrame(device);
    glGetIntegerv(GL_VIEWPORT, viewport);  // BeginScene covered the whole back buffer
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 48);
    EXPECT_TRUE(device.HasGLExtension("GL_OES_packed_depth_stencil") ||
                device.HasGLExtension("GL_EXT_packed_depth_stencil"));
    EXPECT_FALSE(device.HasGLExtension("GL_NO_SUCH_extension"));
    device.ReleaseWindowGL();
    EXPECT_FALSE(device.IsBound());
    // A device can be bound again after its release.
    device.BindHeadlessGL(24, 16);
    ASSERT_TRUE(device.IsBound());
    DrawOneFrame(device);
    device.ReleaseWindowGL();
}

TEST(RenderDeviceBinding, ExtraContextOnAnotherThreadSharesObjects) {
    Render::RenderDeviceGLES2 device;
    device.BindHeadlessGL(16, 16);
    ASSERT_TRUE(device.IsBound());
    // The zero start lets ASSERT_NE catch a worker that never generated a name; the worker writes
    // it by reference, so it is read only after join.
    GLuint texture = 0;
    std::thread worker([&] {
        device.CreateGLContext();
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // glFinish makes the worker's commands complete before its context is destroyed.
        glFinish();
        device.DestroyGLContext();
    });
    worker.join();
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(glIsTexture(texture), GL_TRUE);  // made in the shared context
    glDeleteTextures(1, &texture);
    // The main thread's context and surface are still current.
    DrawOneFrame(device);
    device.ReleaseWindowGL();
}

TEST(RenderDeviceBinding, MissingWindowIsReported) {
    testsupport::ReportRecorder rec;
    Render::RenderDeviceGLES2 device;
    // A null window sets off a chain of three reports: the window check, the display check and the
    // failed eglInitialize.
    device.BindWindowGL(nullptr, 320, 200);
    EXPECT_TRUE(rec.HasMessage("hWnd != NULL"));
    EXPECT_TRUE(rec.HasMessage("_display != EGL_NO_DISPLAY"));
    EXPECT_TRUE(rec.HasMessage("eglInitialize failed: Error 0x00003008"));  // EGL_BAD_DISPLAY
    EXPECT_FALSE(device.IsBound());
    EXPECT_EQ(device.GetWidth(), 320);  // the logical size is set first
    EXPECT_EQ(device.GetHeight(), 200);
}

TEST(RenderDeviceBinding, InterfaceItselfCannotBind) {
    testsupport::ReportRecorder rec;
    Render::RenderDeviceGLES2 device;
    // The qualified call skips virtual dispatch and reaches the base version, which halts with
    // exactly one report.
    device.Render::RenderDeviceInterface::BindWindowGL(nullptr, 1, 1);
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().title, "Halt occured");
    EXPECT_EQ(rec.Last().message,
              "Override or don't call this method: Render::RenderDeviceInterface::BindWindowGL");
}

TEST(RenderDeviceBinding, FailedPresentIsReportedAndStillResetsMatrices) {
    Render::RenderDeviceGLES2 device;  // unbound: the swap has no display
    // The model-view matrix is translated and pushed, and the projection matrix is scaled, so that
    // all three resets after the failed Present can be seen.
    device.Translate(math::Vector3(5, 0, 0));
    device.PushMatrix();
    device.SetMatrixMode(MatrixMode::Projection);
    device.Scale(3, 3, 3);
    testsupport::ReportRecorder rec;
    device.Present();
    ASSERT_EQ(rec.Count(), 1u);
    EXPECT_EQ(rec.Last().message, "EGL error occurred: EGL_BAD_DISPLAY");
    EXPECT_TRUE(device.GetMatrix(MatrixMode::ModelView).IsIdentity());
    EXPECT_TRUE(device.GetMatrix(MatrixMode::Projection).IsIdentity());
    EXPECT_EQ(device.GetMatrixStackSize(MatrixMode::ModelView), 1);
}

TEST(RenderDeviceBinding, RefusedSwapIntervalKeepsTheOldOne) {
    Render::RenderDeviceGLES2 device;  // unbound: EGL refuses any interval
    EXPECT_EQ(device.GetVSync(), 1);
    // With no display, the refused interval leaves the default of 1 in place.
    device.SetVSync(0);
    EXPECT_EQ(device.GetVSync(), 1);
}

class CountedObject : public RestorableObject {
public:
    // The override gives RestorableObject a concrete body so an instance can live on the stack.
    void OnContextLost() override { _lost = 1; }
};

TEST(RenderDeviceBinding, RegistryKeepsEachObjectOnce) {
    // This assumes the global device in this test binary is the GLES2 one.
    Render::RenderDeviceGLES2& device = static_cast<Render::RenderDeviceGLES2&>(*Render::device);
    CountedObject object;
    Render::RegisterDeviceObject(&object);
    EXPECT_TRUE(device.IsDeviceObjectRegistered(&object));
    {
        testsupport::ReportRecorder rec;
        Render::RegisterDeviceObject(&object);
        EXPECT_TRUE(rec.HasMessage("!registered"));
    }
    Render::UnregisterDeviceObject(&object);
    EXPECT_FALSE(device.IsDeviceObjectRegistered(&object));  // one entry was kept
    {
        testsupport::ReportRecorder rec;
        Render::UnregisterDeviceObject(&object);
        EXPECT_TRUE(rec.HasMessage("registered"));
        Render::RegisterDeviceObject(nullptr);
        Render::UnregisterDeviceObject(nullptr);
        // The missing registration and the two null pointers each give one report, and both null
        // calls report "false".
        EXPECT_EQ(rec.Count(), 3u);
        EXPECT_EQ(rec.Last().message, "false");
    }
}

}  // namespace

// The GLES2 device's binding through EGL, its frame bracket, vertical sync, the
// GPU-object registry and the capability queries. The viewport, projection and
// matrix operations are in RenderDeviceViewport.cpp.
#include "Render/RenderDeviceGLES2.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstring>

#include "Core/Log.h"
#include "BuiltInShaders.h"
#include "DriverModules.h"
#include "Platform/NewDescriptorsCloseOnExec.h"
#include "Platform/ServerImageBuffers.h"
#include "Platform/Window.h"
#include "Render/ImageLoader.h"
#include "Render/RenderFunc.h"
#include "Render/RestorableObject.h"
#include "Render/ShaderProgramGLES2.h"
#include "Utils/Checks.h"
#include "Utils/Int.h"

namespace Render {

namespace {

struct BuiltInPrograms {
    boost::intrusive_ptr<ShaderProgramGLES2> items[static_cast<int>(BuiltInProgram::Count)];
};

// Made after the device, so destroyed before it: their destructors unregister.
BuiltInPrograms& Programs() {
    RenderDeviceGLES2::Instance();
    static BuiltInPrograms programs;
    return programs;
}

bool HasClientExtension(const char* name) {
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    return extensions != nullptr && std::strstr(extensions, name) != nullptr;
}

EGLDisplay PlatformDisplay(EGLenum platform, void* nativeDisplay) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        return EGL_NO_DISPLAY;
    }
    return getPlatformDisplay(platform, nativeDisplay, nullptr);
}

// Mesa's CPU rasterizers name themselves in the renderer string.
bool IsSoftwareRenderer() {
    const GLubyte* text = glGetString(GL_RENDERER);
    if (text == nullptr) {
        return false;
    }
    const char* renderer = reinterpret_cast<const char*>(text);
    return std::strstr(renderer, "llvmpipe") != nullptr ||
           std::strstr(renderer, "softpipe") != nullptr ||
           std::strstr(renderer, "swrast") != nullptr;
}

const EGLint kContextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};

// The extra context of CreateGLContext is current on one thread at a time.
thread_local bool t_extraContextCurrent = false;

}  // namespace

RenderDeviceGLES2& RenderDeviceGLES2::Instance() {
    // The log is built first, so the device may log while it is built and destroyed.
    // Whatever is built after the device (the resource manager with its textures) is
    // destroyed before it and can still release its GPU objects through it.
    Log::Logger::Instance();
    static RenderDeviceGLES2 instance;
    return instance;
}

RenderDeviceInterface* device = &RenderDeviceGLES2::Instance();

void ClearGLErrors() {
    // A GL without a current context answers GL_NO_ERROR; the bound is a guard
    // against drivers that keep reporting GL_CONTEXT_LOST.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

void RenderDeviceInterface::BindWindowGL(const Platform::Window*, int, int) {
    Halt(std::string("Override or don't call this method: ") +
         "Render::RenderDeviceInterface::BindWindowGL");
}

void RenderDeviceGLES2::BindWindowGL(const Platform::Window* window, int width, int height) {
    SetScreenSize(width, height);
    const uintptr_t handle = window != nullptr ? window->NativeWindow() : 0;
    const void* hWnd = reinterpret_cast<const void*>(handle);
    Assert(hWnd != NULL);
    void* nativeDisplay = window != nullptr ? window->NativeDisplay() : nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
    if (nativeDisplay != nullptr) {
        if (HasClientExtension("EGL_EXT_platform_x11") ||
            HasClientExtension("EGL_KHR_platform_x11")) {
            display = PlatformDisplay(EGL_PLATFORM_X11_KHR, nativeDisplay);
        } else {
            display = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(nativeDisplay));
        }
    }
    Bind(display, Surface::Window, handle, width, height);
    _window = IsBound() ? window : nullptr;
    // A software rasterizer sends every frame to the X server as one image request.
    if (IsBound() && IsSoftwareRenderer()) {
        Platform::PrepareServerForFrameImages(nativeDisplay);
    }
}

void RenderDeviceGLES2::BindHeadlessGL(int width, int height) {
    SetScreenSize(width, height);
    EGLDisplay display = EGL_NO_DISPLAY;
    if (HasClientExtension("EGL_MESA_platform_surfaceless")) {
        display = PlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
    }
    Bind(display, Surface::Pbuffer, 0, width, height);
}

void RenderDeviceGLES2::Bind(void* displayHandle, Surface kind, uintptr_t nativeWindow, int width,
                             int height) {
    // What EGL opens for the display and the context (the driver's devices) is the
    // engine's, and no program a script starts inherits it. Binding runs on the main
    // thread, with no script running.
    Platform::NewDescriptorsCloseOnExec driverDescriptors;
    EGLDisplay display = static_cast<EGLDisplay>(displayHandle);
    _display = display;
    Assert(_display != EGL_NO_DISPLAY);
    const EGLint err = eglGetError();
    if (err != EGL_SUCCESS) {
        ReportError("eglGetDisplay failed: Error 0x" + Int::ToHexString(err), "err == EGL_SUCCESS",
                    __FILE__, __LINE__);
    }
    // The driver that EGL loads here stays loaded past eglTerminate (DriverModules.h).
    const std::set<std::string> modulesBefore = LoadedModules();
    const EGLBoolean initialized = eglInitialize(display, nullptr, nullptr);
    KeepModulesLoadedSince(modulesBefore);
    if (initialized != EGL_TRUE) {
        Halt("eglInitialize failed: Error 0x" + Int::ToHexString(eglGetError()));
        return;
    }
    EGLint num_configs = 0;
    if (eglGetConfigs(display, nullptr, 0, &num_configs) != EGL_TRUE) {
        Halt("eglGetConfigs failed");
        return;
    }
    Assert(num_configs != 0);

    // Deep colour and depth first; 16-bit depth, then 5-6-5 colour on lesser GPUs.
    const EGLint surfaceBit = kind == Surface::Window ? EGL_WINDOW_BIT : EGL_PBUFFER_BIT;
    const EGLint tries[3][4] = {{8, 8, 8, 24}, {8, 8, 8, 16}, {5, 6, 5, 16}};
    EGLConfig config = nullptr;
    for (const EGLint* bits : tries) {
        // clang-format off
        const EGLint attributes[] = {
            EGL_RED_SIZE, bits[0], EGL_GREEN_SIZE, bits[1], EGL_BLUE_SIZE, bits[2],
            EGL_DEPTH_SIZE, bits[3], EGL_STENCIL_SIZE, 8,
            EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, surfaceBit,
            EGL_NONE};
        // clang-format on
        EGLint count = 0;
        if (eglChooseConfig(display, attributes, &config, 1, &count) == EGL_TRUE && count > 0) {
            break;
        }
        config = nullptr;
    }
    if (config == nullptr) {
        Halt("Failed to choose EGL config");
        return;
    }
    _config = config;

    EGLSurface surface = EGL_NO_SURFACE;
    if (kind == Surface::Window) {
        surface = eglCreateWindowSurface(display, config,
                                         static_cast<EGLNativeWindowType>(nativeWindow), nullptr);
        if (surface == EGL_NO_SURFACE) {
            Halt("failed to create EGL window surface");
            return;
        }
    } else {
        const EGLint attributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, attributes);
        if (surface == EGL_NO_SURFACE) {
            Halt("failed to create EGL pbuffer surface");
            return;
        }
    }
    _surface = surface;

    EGLint surfaceWidth = 0;
    EGLint surfaceHeight = 0;
    eglQuerySurface(display, surface, EGL_WIDTH, &surfaceWidth);
    eglQuerySurface(display, surface, EGL_HEIGHT, &surfaceHeight);
    _backBufferWidth = surfaceWidth;
    _backBufferHeight = surfaceHeight;

    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, kContextAttributes);
    if (context == EGL_NO_CONTEXT) {
        Halt("Failed to create EGL context");
        return;
    }
    _context = context;
    if (eglMakeCurrent(display, surface, surface, context) != EGL_TRUE) {
        Halt("Failed to make EGL context current");
        return;
    }

    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    _maxTextureSize = value;
    // Pictures that no texture of this device could hold are refused as they are read.
    ImageLoader::SetLargestSide(value);
    GLint glMaxCombinedTextureUnits = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &glMaxCombinedTextureUnits);
    Assert(MAX_USED_CHANNELS <= glMaxCombinedTextureUnits);
    value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &value);
    MaxTextureUnits = value;
    Assert(MaxTextureUnits > MAX_USED_CHANNELS);

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    _scratchFramebuffer = framebuffer;
    _glExtensionsRead = false;
    ResetTextureState();

    LogDeviceInfo();
    // A new context has no program in use and no attribute array switched on.
    _currentShader = nullptr;
    _enabledAttributes = 0;
    _uniformsSent = false;
    _clipApplied = false;
    BuildBuiltInPrograms();
    SetDefaultStates();
}

ShaderProgramGLES2* RenderDeviceGLES2::GetBuiltInProgram(BuiltInProgram which) {
    const int index = static_cast<int>(which);
    if (index < 0 || index >= static_cast<int>(BuiltInProgram::Count)) {
        return nullptr;
    }
    return Programs().items[index].get();
}

void RenderDeviceGLES2::BuildBuiltInPrograms() {
    // Programs of an earlier binding that was never released belong to another
    // context: their names mean nothing here and must not be deleted in this one.
    for (auto& program : Programs().items) {
        if (program) {
            program->OnContextLost();
            program.reset();
        }
    }
    for (int i = 0; i < static_cast<int>(BuiltInProgram::Count); ++i) {
        const BuiltInProgram which = static_cast<BuiltInProgram>(i);
        boost::intrusive_ptr<ShaderProgramGLES2> program(new ShaderProgramGLES2());
        // A program that failed to build (reported by Build) is left out: draws in
        // its mode then report that they have no program.
        if (!program->Build(BuiltInVertexSource(which), BuiltInFragmentSource(which))) {
            program.reset();
        }
        Programs().items[i] = program;
    }
}

void RenderDeviceGLES2::ReleaseBuiltInPrograms() {
    for (auto& program : Programs().items) {
        program.reset();
    }
}

void RenderDeviceGLES2::ReleaseWindowGL() {
    _window = nullptr;
    ReleaseBuiltInPrograms();
    _currentShader = nullptr;
    _specShader = nullptr;
    _enabledAttributes = 0;
    if (_scratchFramebuffer != 0) {
        GLuint framebuffer = _scratchFramebuffer;
        glDeleteFramebuffers(1, &framebuffer);
        _scratchFramebuffer = 0;
    }
    if (_display != nullptr) {
        EGLDisplay display = static_cast<EGLDisplay>(_display);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (_context != nullptr) {
            eglDestroyContext(display, static_cast<EGLContext>(_context));
            _context = nullptr;
        }
        if (_surface != nullptr) {
            eglDestroySurface(display, static_cast<EGLSurface>(_surface));
            _surface = nullptr;
        }
        eglTerminate(display);
        _display = nullptr;
    }
    _config = nullptr;
}

void RenderDeviceGLES2::CreateGLContext() {
    EGLDisplay display = static_cast<EGLDisplay>(_display);
    EGLContext context = eglCreateContext(display, static_cast<EGLConfig>(_config),
                                          static_cast<EGLContext>(_context), kContextAttributes);
    if (context == EGL_NO_CONTEXT) {
        return;
    }
    _extraContext = context;
    // The main thread keeps the window surface current, and a surface may be current
    // on one thread only: the extra context goes without one where EGL allows that.
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    const bool surfaceless =
        extensions != nullptr && std::strstr(extensions, "EGL_KHR_surfaceless_context");
    EGLSurface surface = surfaceless ? EGL_NO_SURFACE : static_cast<EGLSurface>(_surface);
    t_extraContextCurrent = eglMakeCurrent(display, surface, surface, context) == EGL_TRUE;
}

void RenderDeviceGLES2::DestroyGLContext() {
    if (_extraContext == nullptr) {
        return;
    }
    EGLDisplay display = static_cast<EGLDisplay>(_display);
    if (t_extraContextCurrent) {
        // Release the calling thread's context rather than make the main context
        // current here too, which EGL refuses while the main thread holds it.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        t_extraContextCurrent = false;
    }
    eglDestroyContext(display, static_cast<EGLContext>(_extraContext));
    _extraContext = nullptr;
}

void RenderDeviceGLES2::BeginScene() {
    ClearGLErrors();
    // Every colour pushed in the last frame must have been popped.
    Assert(Render::GetColorStackSize() == 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ResetViewport();
    SetDepthWrite(true);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    _stencilRef = 1;
    // The stencil no longer holds a clip polygon: planes still pushed fill it again.
    _clipApplied = false;
}

void RenderDeviceGLES2::EndScene() {
    SetMatrixMode(MatrixMode::ModelView);
}

void RenderDeviceGLES2::Present() {
    // Over a lost connection Mesa's software swap can loop for tens of seconds (it
    // splits the frame by a request size that the dead connection gives as 0), and
    // nobody would see the frame: the window's owner ends at its next event.
    if (_window != nullptr && _window->IsDisplayLost()) {
        return;
    }
    EGLDisplay display = static_cast<EGLDisplay>(_display);
    if (eglSwapBuffers(display, static_cast<EGLSurface>(_surface)) != EGL_TRUE) {
        switch (eglGetError()) {
            case EGL_BAD_DISPLAY:
                Halt("EGL error occurred: EGL_BAD_DISPLAY");
                break;
            case EGL_NOT_INITIALIZED:
                Halt("EGL error occurred: EGL_NOT_INITIALIZED");
                break;
            case EGL_BAD_SURFACE:
                Halt("EGL error occurred: EGL_BAD_SURFACE");
                break;
            case EGL_CONTEXT_LOST:
                Halt("EGL error occurred: EGL_CONTEXT_LOST");
                break;
            default:
                break;
        }
    }
    // Every frame starts from identity matrices; the stacks stay as they are.
    _currentMatrix[static_cast<int>(MatrixMode::ModelView)] = math::Matrix4();
    _currentMatrix[static_cast<int>(MatrixMode::Projection)] = math::Matrix4();
    _uniformsSent = false;
}

void RenderDeviceGLES2::SetDepthWrite(bool enable) {
    if (_depthWrite != enable) {
        _depthWrite = enable;
        glDepthMask(enable ? GL_TRUE : GL_FALSE);
    }
}

void RenderDeviceGLES2::SetVSync(int interval) {
    if (eglSwapInterval(static_cast<EGLDisplay>(_display), interval) == EGL_TRUE) {
        _vsyncInterval = interval;
    }
}

void RenderDeviceGLES2::Finish() {
    glFinish();
}

bool RenderDeviceGLES2::HasGLExtension(const char* name) {
    if (!_glExtensionsRead) {
        const GLubyte* extensions = glGetString(GL_EXTENSIONS);
        _glExtensions = extensions != nullptr ? reinterpret_cast<const char*>(extensions) : "";
        _glExtensionsRead = extensions != nullptr;
    }
    return name != nullptr && _glExtensions.find(name) != std::string::npos;
}

void RenderDeviceGLES2::RegisterDeviceObject(RestorableObject* object) {
    if (object == nullptr) {
        Assert(false);
        return;
    }
    const bool registered = !_deviceObjects.insert(object).second;
    Assert(!registered);
}

void RenderDeviceGLES2::UnregisterDeviceObject(RestorableObject* object) {
    if (object == nullptr) {
        Assert(false);
        return;
    }
    const bool registered = _deviceObjects.erase(object) == 1;
    Assert(registered);
}

bool RenderDeviceGLES2::IsDeviceObjectRegistered(RestorableObject* object) const {
    return _deviceObjects.count(object) != 0;
}

void RenderDeviceGLES2::LogDeviceInfo() {
    EGLDisplay display = static_cast<EGLDisplay>(_display);
    auto eglText = [display](EGLint name) {
        const char* text = eglQueryString(display, name);
        return std::string(text != nullptr ? text : "?");
    };
    auto glText = [](GLenum name) {
        const GLubyte* text = glGetString(name);
        return std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "?");
    };
    WriteMessage("EGL vendor: " + eglText(EGL_VENDOR));
    WriteMessage("EGL version: " + eglText(EGL_VERSION));
    WriteMessage("EGL client API: " + eglText(EGL_CLIENT_APIS));
    WriteMessage("EGL extensions: " + eglText(EGL_EXTENSIONS));
    WriteMessage("GL vendor: " + glText(GL_VENDOR));
    WriteMessage("GL renderer: " + glText(GL_RENDERER));
    WriteMessage("GL version: " + glText(GL_VERSION));
    WriteMessage("GL shader version: " + glText(GL_SHADING_LANGUAGE_VERSION));
    WriteMessage("GL extensions: " + glText(GL_EXTENSIONS));
}

void RegisterDeviceObject(RestorableObject* object) {
    device->RegisterDeviceObject(object);
}

void UnregisterDeviceObject(RestorableObject* object) {
    device->UnregisterDeviceObject(object);
}

}  // namespace Render

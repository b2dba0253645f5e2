// The game's frame work before any input, beside a minimal GL loop on the same X
// server: the figures behind "slow frames before the first input" and the p95 of
// frame work.
//
// A private Xvfb is started; the game runs in this process from a copy of its
// folder, as the program runs it, and nothing sends it input. After 60 frames of
// warm-up, 600 frames are measured: a frame's work is the time from one frame's
// start to the next minus the limiter's idle pass between them (what the limiter
// itself counts as work), and its processor time that of the main thread. The
// minimal loop then runs on the same server: an EGL window of the game's size,
// the game's background drawn as one quad without blending, swap, and a sleep to
// the end of the 1/60 s period. Counters in milliseconds; "over8ms" is the share
// of frames with more than 8 ms of work; "p95/ref" compares the two p95s;
// "steps_p50" is the median count of loading steps a frame ran (one is the frame's
// own; the limiter runs more in place of sleeping while a background job is pending).
// Run with DISPLAY unset or set: the program uses its own server either way.
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <png.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Application.h"
#include "Core/Log.h"
#include "Core/LogSinks.h"
#include "IO/VirtualFileSystem.h"
#include "Particles/ParticleSystem.h"
#include "Platform/QuitMessage.h"
#include "TestAppDelegate.h"
#include "Support/PrivateXServer.h"

namespace fs = std::filesystem;

namespace {

const int kWarmUpFrames = 60;
const int kMeasuredFrames = 600;

double ClockSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct FrameFigures {
    std::vector<double> work;
    std::vector<double> cpu;
    std::vector<double> loadingSteps;

    double Percentile(const std::vector<double>& values, double p) const {
        if (values.empty()) {
            return 0.0;
        }
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
    }
    double ShareOver(double seconds) const {
        if (work.empty()) {
            return 0.0;
        }
        return double(std::count_if(work.begin(), work.end(),
                                    [seconds](double w) { return w > seconds; })) /
               double(work.size());
    }
};

// The game's delegate, timing each frame from its start.
class TimedGameDelegate : public TestAppDelegate {
public:
    explicit TimedGameDelegate(FrameFigures& figures) : _figures(figures) {}

    void OnFrameStart() override {
        const double now = ClockSeconds(CLOCK_MONOTONIC);
        const double cpu = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
        if (_frames > kWarmUpFrames && int(_figures.work.size()) < kMeasuredFrames) {
            _figures.work.push_back(now - _lastStart - double(Core::appInstance->GetIdleTime()));
            _figures.cpu.push_back(cpu - _lastCpu);
            _figures.loadingSteps.push_back(double(_loadingSteps));
        } else if (int(_figures.work.size()) >= kMeasuredFrames && !_quitPosted) {
            _quitPosted = true;
            Platform::PostQuitMessage();
        }
        _lastStart = now;
        _lastCpu = cpu;
        _loadingSteps = 0;
        ++_frames;
        TestAppDelegate::OnFrameStart();
    }

    void OnLoadingStep() override {
        ++_loadingSteps;
        TestAppDelegate::OnLoadingStep();
    }

private:
    FrameFigures& _figures;
    int _frames = 0;
    long _loadingSteps = 0;
    double _lastStart = 0.0;
    double _lastCpu = 0.0;
    bool _quitPosted = false;
};

// The game, as its program runs it, from a copy of its folder.
void RunGame(FrameFigures& figures) {
    const fs::path folder = fs::temp_directory_path() / ("game_frames_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path source = ENGINE_SOURCE_DIR;
    fs::copy(source / "game" / "base_p", folder / "base_p", fs::copy_options::recursive);
    fs::copy_file(source / "game" / "input.txt", folder / "input.txt");
    fs::current_path(folder);

    ParticleSystem::SetTexturesPath("textures/Particles");
    IO::VirtualFileSystem& vfs = IO::VirtualFileSystem::Instance();
    vfs.SetWriteDirectory("./write_directory");
    vfs.AddBasePath("base_p");
    Log::Logger::Instance().AddSink(new Log::HtmlFileLogSink("log.htm", true));
    Core::WindowTitle() = "Fizzor Game";
    static TimedGameDelegate* delegate = new TimedGameDelegate(figures);
    RunApplication(delegate);
}

bool ReadPng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    width = int(png_get_image_width(png, info));
    height = int(png_get_image_height(png, info));
    rgba.resize(size_t(width) * height * 4);
    rows.resize(size_t(height));
    for (int y = 0; y < height; ++y) {
        rows[size_t(y)] = &rgba[size_t(y) * width * 4];
    }
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

// The minimal loop: the background as one opaque quad, swap, sleep to the period.
bool RunMinimalLoop(const std::string& display, FrameFigures& figures) {
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        return false;
    }
    const int width = 1024;
    const int height = 768;
    ::Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, width, height, 0, 0, 0);
    XMapWindow(x, window);
    XSync(x, False);
    EGLDisplay egl = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(x));
    eglInitialize(egl, nullptr, nullptr);
    const EGLint configAttributes[] = {EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_SURFACE_TYPE,
                                       EGL_WINDOW_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(egl, configAttributes, &config, 1, &count);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLSurface surface = eglCreateWindowSurface(egl, config, window, nullptr);
    EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, contextAttributes);
    bool ok = count == 1 && surface != EGL_NO_SURFACE && context != EGL_NO_CONTEXT &&
              eglMakeCurrent(egl, surface, surface, context);
    std::vector<uint8_t> pixels;
    int textureWidth = 0;
    int textureHeight = 0;
    ok = ok && ReadPng(std::string(ENGINE_SOURCE_DIR) + "/game/base_p/textures/Background.png",
                       pixels, textureWidth, textureHeight);
    if (ok) {
        const char* vertexSource =
            "attribute vec2 p; varying vec2 t; void main() { t = p * 0.5 + 0.5; "
            "gl_Position = vec4(p, 0.0, 1.0); }";
        const char* fragmentSource =
            "precision mediump float; varying vec2 t; uniform sampler2D s; "
            "void main() { gl_FragColor = texture2D(s, vec2(t.x, 1.0 - t.y)); }";
        GLuint program = glCreateProgram();
        for (auto [kind, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertexSource},
                                  {GL_FRAGMENT_SHADER, fragmentSource}}) {
            GLuint shader = glCreateShader(kind);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(program, shader);
        }
        glBindAttribLocation(program, 0, "p");
        glLinkProgram(program);
        glUseProgram(program);
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
        const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
        glEnableVertexAttribArray(0);
        glViewport(0, 0, width, height);
        const double period = 1.0 / 60.0;
        for (int frame = 0; frame < kWarmUpFrames + kMeasuredFrames; ++frame) {
            const double start = ClockSeconds(CLOCK_MONOTONIC);
            const double cpu = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
            glClear(GL_COLOR_BUFFER_BIT);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            eglSwapBuffers(egl, surface);
            const double end = ClockSeconds(CLOCK_MONOTONIC);
            if (frame >= kWarmUpFrames) {
                figures.work.push_back(end - start);
                figures.cpu.push_back(ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu);
            }
            const double rest = start + period - end;
            if (rest > 0) {
                timespec wait{0, long(rest * 1e9)};
                nanosleep(&wait, nullptr);
            }
        }
        glDeleteTextures(1, &texture);
        glDeleteProgram(program);
    }
    eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT) {
        eglDestroyContext(egl, context);
    }
    if (surface != EGL_NO_SURFACE) {
        eglDestroySurface(egl, surface);
    }
    eglTerminate(egl);
    XDestroyWindow(x, window);
    XCloseDisplay(x);
    return ok;
}

void BM_GameFramesBeforeInput(benchmark::State& state) {
    // Named in DISPLAY while it lives, for the game's window.
    testsupport::PrivateXServer server;
    if (!server.Started()) {
        state.SkipWithError("Xvfb did not start");
        for (auto _ : state) {
        }
        return;
    }
    setenv("ALSOFT_DRIVERS", "null", 1);
    FrameFigures game;
    FrameFigures minimal;
    for (auto _ : state) {
        const double start = ClockSeconds(CLOCK_MONOTONIC);
        RunGame(game);
        if (!RunMinimalLoop(server.Display(), minimal)) {
            state.SkipWithError("the minimal GL loop could not start");
        }
        state.SetIterationTime(ClockSeconds(CLOCK_MONOTONIC) - start);
    }
    const double ms = 1e3;
    state.counters["frames"] = double(game.work.size());
    state.counters["p50_ms"] = game.Percentile(game.work, 0.5) * ms;
    state.counters["p95_ms"] = game.Percentile(game.work, 0.95) * ms;
    state.counters["over8ms"] = game.ShareOver(0.008);
    state.counters["cpu_p50_ms"] = game.Percentile(game.cpu, 0.5) * ms;
    state.counters["steps_p50"] = game.Percentile(game.loadingSteps, 0.5);
    state.counters["ref_p50_ms"] = minimal.Percentile(minimal.work, 0.5) * ms;
    state.counters["ref_p95_ms"] = minimal.Percentile(minimal.work, 0.95) * ms;
    const double refP95 = minimal.Percentile(minimal.work, 0.95);
    state.counters["p95/ref"] = refP95 > 0 ? game.Percentile(game.work, 0.95) / refP95 : 0.0;
}
// The application runs once per process.
BENCHMARK(BM_GameFramesBeforeInput)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

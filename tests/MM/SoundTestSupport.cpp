/*
 * Helpers shared by the sound tests. Test sound files go into one temporary folder that is mounted
 * as a base path of the virtual file system, so the engine can open them by plain name. Rms and
 * ChannelRms measure loudness of 16-bit and stereo float samples. LogCapture empties the shared
 * log recorder when it starts and ends, and then searches its lines. Loopback opens an OpenAL Soft
 * loopback device, makes its context current and renders stereo float output on request. XmlDoc
 * keeps a parsed XML text alive and finds elements depth-first by name.
 */
#include "SoundTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <AL/alext.h>

#include "IO/VirtualFileSystem.h"
#include "Support/LogRecorder.h"
#include "Support/TempDir.h"

namespace soundtest {

namespace {

// The folder is created and mounted only on the first call, and the static pointer is never
// deleted, so files written by any test stay readable for the rest of the run.
testsupport::TempDir& SoundDir() {
    static testsupport::TempDir* dir = [] {
        testsupport::TempDir* d = new testsupport::TempDir();
        IO::VirtualFileSystem::Instance().AddBasePath(d->Path());
        return d;
    }();
    return *dir;
}

}  // namespace

std::string WriteSoundFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    SoundDir().Write(name, std::string(bytes.begin(), bytes.end()));
    return name;
}

// Each sample is divided by 32768, so -32768 gives exactly -1.0. For example, the samples 16384
// and -16384 both square to 0.25, giving an RMS of 0.5. When first is not below count, no sample
// is read and 0 is returned instead of dividing by zero.
double Rms(const int16_t* samples, size_t count, size_t first, size_t step) {
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = first; i < count; i += step) {
        const double v = samples[i] / 32768.0;
        sum += v * v;
        ++n;
    }
    return n ? std::sqrt(sum / n) : 0.0;
}

LogCapture::LogCapture() {
    testsupport::LogRecorder::Instance().Clear();
}

LogCapture::~LogCapture() {
    testsupport::LogRecorder::Instance().Clear();
}

bool LogCapture::Has(Log::Severity severity, const std::string& text) const {
    for (const auto& line : testsupport::LogRecorder::Instance().Lines()) {
        if (line.severity == severity && line.text == text) {
            return true;
        }
    }
    return false;
}

bool LogCapture::Contains(const std::string& part) const {
    for (const auto& line : testsupport::LogRecorder::Instance().Lines()) {
        if (line.text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void LogCapture::Clear() {
    testsupport::LogRecorder::Instance().Clear();
}

// The loopback extension is fetched at run time. If it is absent, or opening or creating the
// context fails, _context stays null and IsOpen reports false; the destructor copes with either
// pointer being null.
Loopback::Loopback(int rate) : _device(nullptr), _context(nullptr), _rate(rate) {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open) {
        return;
    }
    _device = open(nullptr);
    if (!_device) {
        return;
    }
    // The attribute list ends with 0. Stereo float output at the given rate matches the two floats
    // per frame that Render allocates.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            rate,
                            0};
    _context = alcCreateContext(_device, attrs);
    if (_context) {
        alcMakeContextCurrent(_context);
    }
}

Loopback::~Loopback() {
    // The current context is cleared only if it is still this object's, so a context made current
    // later by other code is left untouched.
    if (alcGetCurrentContext() == _context) {
        alcMakeContextCurrent(nullptr);
    }
    if (_context) {
        alcDestroyContext(_context);
    }
    if (_device) {
        alcCloseDevice(_device);
    }
}

std::vector<float> Loopback::Render(int frames) {
    // The buffer holds two floats per frame, left then right. If the render function or the device
    // is missing, it is returned all zero, which reads as silence.
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(_device, "alcRenderSamplesSOFT"));
    if (render && _device) {
        render(_device, out.data(), frames);
    }
    return out;
}

double ChannelRms(const std::vector<float>& stereo, int channel, size_t firstFrame, size_t frames) {
    const size_t total = stereo.size() / 2;
    // Passing frames as 0 means "to the end". For example, with 10 frames stored, firstFrame 4 and
    // frames 10, end is min(10, 14) = 10, so 6 frames are measured. A firstFrame past the end
    // measures nothing and returns 0.
    const size_t end = frames ? std::min(total, firstFrame + frames) : total;
    double sum = 0.0;
    size_t n = 0;
    for (size_t i = firstFrame; i < end; ++i) {
        const double v = stereo[i * 2 + channel];
        sum += v * v;
        ++n;
    }
    return n ? std::sqrt(sum / n) : 0.0;
}

XmlDoc::XmlDoc(const std::string& text) : _text(text.begin(), text.end()) {
    // rapidxml parses in place and needs a writable, zero-terminated buffer. _text owns that
    // buffer, so the names and values of the returned elements point into it and stay valid only
    // while this XmlDoc lives.
    _text.push_back('\0');
    _doc.parse<0>(_text.data());
}

Xml::Element* XmlDoc::Find(const std::string& name) const {
    // Depth-first search for the first element of that name.
    std::vector<Xml::Element*> stack{const_cast<rapidxml::xml_document<>&>(_doc).first_node()};
    while (!stack.empty()) {
        Xml::Element* e = stack.back();
        stack.pop_back();
        if (!e) {
            continue;
        }
        if (name == e->name()) {
            return e;
        }
        // The sibling is pushed before the first child, so the child is popped first and the
        // search visits elements in document order. The null ends of the sibling and child chains
        // are skipped at the top of the loop.
        stack.push_back(e->next_sibling());
        stack.push_back(e->first_node());
    }
    return nullptr;
}

}  // namespace soundtest

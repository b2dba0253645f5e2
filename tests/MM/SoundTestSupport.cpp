#include "SoundTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <AL/alext.h>
#include <vorbis/vorbisenc.h>

#include "IO/VirtualFileSystem.h"
#include "Support/LogRecorder.h"
#include "Support/TempDir.h"

namespace soundtest {

std::vector<uint8_t> EncodeOgg(int channels, int rate, const std::vector<int16_t>& pcm) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.5f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 12345);
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    auto emit = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    while (ogg_stream_flush(&os, &og) != 0) {
        emit(og);
    }
    const size_t frames = pcm.size() / channels;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c) {
                    buffer[c][i] = pcm[(done + i) * channels + c] / 32768.0f;
                }
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    emit(og);
                    if (ogg_page_eos(&og)) {
                        eos = true;
                    }
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<uint8_t> OggTone(int channels, int rate, float seconds, float amplitude) {
    const int frames = static_cast<int>(seconds * rate);
    return EncodeOgg(channels, rate, Tone(channels, rate, frames, 440.0f, {amplitude}));
}

namespace {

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
        stack.push_back(e->next_sibling());
        stack.push_back(e->first_node());
    }
    return nullptr;
}

}  // namespace soundtest

// Test sounds made with libvorbisenc, the folder they are read from, a log capture
// and an OpenAL Soft loopback device that renders on demand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <AL/alc.h>

#include "Core/Log.h"
#include "Support/OggVorbis.h"
#include "Support/Tone.h"
#include "Utils/Xml.h"

namespace soundtest {

using testsupport::Tone;

using testsupport::EncodeOgg;
using testsupport::OggTone;

// Writes a file into the folder mounted as a base path of the virtual file system
// (for the whole test run) and returns its engine path.
std::string WriteSoundFile(const std::string& name, const std::vector<uint8_t>& bytes);

// Root-mean-square of 16-bit samples, as a fraction of full scale; every step-th
// sample from first.
double Rms(const int16_t* samples, size_t count, size_t first = 0, size_t step = 1);

// What the log was given while the capture lives (the test program's log recorder,
// emptied when the capture starts and ends).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    bool Has(Log::Severity severity, const std::string& text) const;
    bool Contains(const std::string& part) const;
    void Clear();
};

// A loopback device with a current context: sound is rendered only when asked.
class Loopback {
public:
    explicit Loopback(int rate = 44100);
    ~Loopback();
    bool IsOpen() const { return _context != nullptr; }
    // Renders frames of stereo float output, interleaved left, right.
    std::vector<float> Render(int frames);
    int Rate() const { return _rate; }

private:
    ALCdevice* _device;
    ALCcontext* _context;
    int _rate;
};

// Root-mean-square of one channel of stereo float output.
double ChannelRms(const std::vector<float>& stereo, int channel, size_t firstFrame = 0,
                  size_t frames = 0);

// A parsed resource description whose elements stay valid while it lives.
class XmlDoc {
public:
    explicit XmlDoc(const std::string& text);
    Xml::Element* Find(const std::string& name) const;

private:
    std::vector<char> _text;
    rapidxml::xml_document<> _doc;
};

}  // namespace soundtest

/*
 * Sets up audible samples for widget tests: the constructor writes a short tone file, opens the
 * audio manager with its update thread stopped and registers one on-demand sound resource per
 * name, all on that file. Played asks the manager to log its entries and parses the new log lines;
 * the destructor stops and shuts down the manager and drops every sound resource.
 */
#include "Support/SampleKit.h"

#include <typeinfo>

#include "Core/ResourceManager.h"
#include "MM/AudioManager.h"
#include "MM/AudioResource.h"
#include "Support/LogRecorder.h"
#include "Support/OggVorbis.h"

namespace testsupport {

namespace {

const char* const kSampleKitTone = "kit/sounds/tone.ogg";

}  // namespace

SampleKit::SampleKit(const TempDir& folder, const std::vector<std::string>& names) {
    // The recorder hears only what is logged after its first use.
    LogRecorder::Instance();
    const std::vector<uint8_t> tone = OggTone(1, 8000, 2.0f);
    folder.Write(kSampleKitTone, std::string(tone.begin(), tone.end()));
    MM::AudioManager& manager = MM::AudioManager::Instance();
    manager.Init();
    manager.StopUpdateThread();
    for (const std::string& name : names) {
        ResourceManager::Instance().Add<MM::AudioResource>(new MM::AudioResource(
            name, kSampleKitTone, MM::AudioResource::OnDemand, 100, 1.0f, 0, 0.0f, true));
    }
}

SampleKit::~SampleKit() {
    MM::AudioManager& manager = MM::AudioManager::Instance();
    manager.Stop();
    manager.Shutdown();
    ResourceManager::Instance().RemoveAllOfType(typeid(MM::AudioResource));
}

bool SampleKit::IsOpen() const {
    return !MM::AudioManager::Instance().IsContextMissing();
}

std::vector<std::string> SampleKit::Played() const {
    LogRecorder& log = LogRecorder::Instance();
    // Only lines logged after this count belong to this listing, so earlier lines are skipped.
    const size_t before = log.Lines().size();
    MM::AudioManager::Instance().LogSamples();
    const std::vector<LogRecorder::Line> lines = log.Lines();
    std::vector<std::string> names;
    const std::string key = "resource=";
    for (size_t i = before; i < lines.size(); ++i) {
        const std::string& text = lines[i].text;
        const size_t at = text.find(key);
        if (at == std::string::npos) {
            continue;
        }
        const size_t start = at + key.size();
        // Takes the text between "resource=" and the next comma, or to the line's end when no
        // comma follows: "resource=click, gain=1" gives "click".
        names.push_back(text.substr(start, text.find(',', start) - start));
    }
    return names;
}

void SampleKit::Clear() {
    MM::AudioManager::Instance().Stop();
}

}  // namespace testsupport

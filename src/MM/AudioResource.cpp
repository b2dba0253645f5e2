// Sound resources: the "sample" element, the cache loader and the making of samples.
#include "MM/AudioResource.h"

#include <exception>
#include <stdexcept>
#include <vector>

#include "Core/Log.h"
#include "File/FileMethods.h"
#include "File/Path.h"
#include "MM/AudioSourceFileOgg.h"
#include "Utils/Checks.h"
#include "Utils/utils.h"

namespace MM {

namespace {

// Matches the text case-insensitively, so "Stream+Cache" selects StreamCache. Any other text is
// reported through Halt, and the trailing return gives OnDemand if Halt returns.
int ParseMode(const std::string& value) {
    if (utils::EqualsNoCase(value.c_str(), "stream")) {
        return AudioResource::Stream;
    }
    if (utils::EqualsNoCase(value.c_str(), "cache")) {
        return AudioResource::Cache;
    }
    if (utils::EqualsNoCase(value.c_str(), "stream+cache")) {
        return AudioResource::StreamCache;
    }
    if (utils::EqualsNoCase(value.c_str(), "ondemand")) {
        return AudioResource::OnDemand;
    }
    Halt("Unknown mode: " + value);
    return AudioResource::OnDemand;
}

// Uses the same case-insensitive matching for volumeMode. Unknown text goes to Halt, with
// SoundVolume as the fallback return.
int ParseVolumeMode(const std::string& value) {
    if (utils::EqualsNoCase(value.c_str(), "sound")) {
        return AudioResource::SoundVolume;
    }
    if (utils::EqualsNoCase(value.c_str(), "music")) {
        return AudioResource::MusicVolume;
    }
    if (utils::EqualsNoCase(value.c_str(), "ambience")) {
        return AudioResource::AmbienceVolume;
    }
    Halt("Unknown volumeMode: " + value);
    return AudioResource::SoundVolume;
}

}  // namespace

// The format fields start at zero. LoadData fills them for Cache mode, and UnloadData resets them.
AudioResource::AudioResource(const std::string& name, const std::string& path, int mode, int mix,
                             float volumeFactor, int volumeMode, float pan, bool pausable)
    : _name(name),
      _path(path),
      _mode(mode),
      _mix(mix),
      _volumeFactor(volumeFactor),
      _volumeMode(volumeMode),
      _pan(pan),
      _pausable(pausable),
      _channels(0),
      _rate(0),
      _bits(0) {
    _loader = new AudioResourceLoader();
}

// Builds one resource from a sample element. The parent element supplies the basePath that
// prefixes the path and a default mode, while volumeMode is read only from the sample element
// itself.
AudioResourcePtr AudioResource::Create(const Xml::Element* element) {
    if (!element) {
        Assert(false);
        return AudioResourcePtr();
    }
    const std::string name = Xml::GetStringAttributeOr(element, "id", "");
    const Xml::Element* parent = element->parent();
    std::string folder;
    if (parent && parent->type() == rapidxml::node_element) {
        Xml::TryGetAttribute(parent, "basePath", folder);
    } else {
        // A parent that is not an element, such as the document node, is nulled so that the mode
        // lookup below skips it.
        parent = nullptr;
    }
    const std::string path = Path::Combine(folder, Xml::GetStringAttributeOr(element, "path", ""));
    Path::Validate(path, "");

    const int mix = Xml::GetIntAttributeOr(element, "mix", 2);
    const float volumeFactor = Xml::GetFloatAttributeOr(element, "volumeFactor", 1.0f);
    const float pan = Xml::GetFloatAttributeOr(element, "pan", 0.0f);
    const bool pausable = Xml::GetBoolAttributeOr(element, "pausable", true);

    // Mode comes from the element first, then from the parent, and is OnDemand when neither has
    // the attribute.
    int mode = OnDemand;
    std::string value;
    if (Xml::TryGetAttribute(element, "mode", value) ||
        (parent && Xml::TryGetAttribute(parent, "mode", value))) {
        mode = ParseMode(value);
    }
    int volumeMode = SoundVolume;
    value.clear();
    if (Xml::TryGetAttribute(element, "volumeMode", value)) {
        volumeMode = ParseVolumeMode(value);
    }
    return AudioResourcePtr(
        new AudioResource(name, path, mode, mix, volumeFactor, volumeMode, pan, pausable));
}

// Returns an estimate: a fixed base plus both string capacities, plus the cache capacity once it
// is loaded.
int AudioResource::GetMemoryInUse() const {
    int memory = 120 + static_cast<int>(_name.capacity()) + static_cast<int>(_path.capacity());
    // The local copy keeps the cache alive while its capacity is read, even if UnloadData resets
    // _cache meanwhile.
    SharedBytes cache = _cache;
    if (cache) {
        memory += static_cast<int>(cache->capacity());
    }
    return memory;
}

// Makes sure the resource is loaded, either by waiting on a load in progress or by starting a
// synchronous one. It then picks a source by mode: OnDemand and Stream open the file anew for each
// sample, while Cache and StreamCache read from the shared cache.
AudioSamplePtr AudioResource::CreateSample(AudioManager* manager, bool track) {
    if (!IsLoaded()) {
        if (IsLoading()) {
            WaitForLoading();
        } else {
            WriteWarning("Audio '" + _name + "' is not loaded! Loading...");
            Load(ResourceLoadMode::Sync);
        }
    }
    AudioSourcePtr source;
    try {
        if (_mode == OnDemand || _mode == Stream) {
            source = AudioSource::CreateFromFile(_path);
        } else if (IsLoaded() && _cache) {
            // For StreamCache the cache holds encoded file bytes and _channels is zero, so zero
            // bits are passed as well and CreateFromMemory takes its Ogg path. For Cache the cache
            // holds decoded PCM together with its format.
            source = AudioSource::CreateFromMemory(_cache, _channels, _rate, _channels ? _bits : 0);
        }
    } catch (const std::exception& e) {
        // A missing file: reported, and nothing plays.
        Halt(e.what());
        return AudioSamplePtr();
    }
    // A cached mode with no cache yields no source, and therefore no sample.
    if (!source) {
        return AudioSamplePtr();
    }
    // Cache mode plays from a single static buffer. StreamCache still streams, decoding its
    // in-memory file bytes in chunks.
    const bool streaming = _mode == Stream || _mode == StreamCache;
    return AudioSamplePtr(new AudioSample(manager, source, this, streaming, track));
}

void AudioResourceLoader::LoadData(Resource* resource) {
    AudioResource* audio = dynamic_cast<AudioResource*>(resource);
    Assert(audio != NULL);
    if (!audio) {
        return;
    }
    // Only Cache and StreamCache load anything here. OnDemand and Stream leave the cache empty and
    // read the file when a sample is made.
    if (audio->_mode == AudioResource::Cache) {
        AudioSourcePtr source = AudioSource::CreateFromFile(audio->_path);
        if (!source) {
            throw std::runtime_error("Unknown audio file extension: " + audio->_path);
        }
        AudioSourceFileOgg* ogg = dynamic_cast<AudioSourceFileOgg*>(source.get());
        if (ogg && !ogg->IsValid()) {
            throw std::runtime_error("failed to decode " + audio->_path);
        }
        std::shared_ptr<std::vector<uint8_t>> cache = std::make_shared<std::vector<uint8_t>>();
        // Reads the size the source reports, then keeps reading 4096-byte blocks until the source
        // reports its end. The loop also stops when a read adds nothing, so a source that never
        // signals its end cannot loop forever.
        const uint32_t size = source->GetSize();
        cache->reserve(size);
        source->ReadInto(*cache, size);
        while (!source->IsEnd()) {
            const size_t before = cache->size();
            source->ReadInto(*cache, 4096);
            if (cache->size() == before) {
                break;
            }
        }
        audio->_channels = source->GetChannels();
        audio->_rate = source->GetRate();
        audio->_bits = source->GetBits();
        audio->_cache = cache;
    } else if (audio->_mode == AudioResource::StreamCache) {
        std::shared_ptr<std::vector<uint8_t>> cache = std::make_shared<std::vector<uint8_t>>();
        IO::StreamPtr stream = File::OpenFile(audio->_path, true, true);
        if (stream) {
            IO::ReadAllBytes(*stream, *cache);
        }
        audio->_channels = 0;
        audio->_rate = 0;
        audio->_bits = 0;
        audio->_cache = cache;
    }
}

void AudioResourceLoader::FinishLoad(Resource*) {}

// Drops the resource's hold on the cache and clears the format, returning it to the state the
// constructor left.
void AudioResourceLoader::UnloadData(Resource* resource) {
    AudioResource* audio = dynamic_cast<AudioResource*>(resource);
    Assert(audio != NULL);
    if (!audio) {
        return;
    }
    audio->_cache.reset();
    audio->_channels = 0;
    audio->_rate = 0;
    audio->_bits = 0;
}

}  // namespace MM

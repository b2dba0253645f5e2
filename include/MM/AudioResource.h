// Sound resources: what a "sample" element of a resource description says about a
// sound and, in the caching modes, the sound's bytes in memory, filled and emptied by
// the resource's loader. Playing the resource makes an AudioSample with the PCM source
// that suits its mode.
//
// Modes: 0 "ondemand" (decode the file into one buffer when a play starts), 1 "stream"
// (decode the file in chunks while playing), 2 "cache" (decode the whole file into
// memory when loaded), 3 "stream+cache" (keep the compressed file in memory, decode it
// in chunks while playing).
// Depends on Resource and its loader, the PCM sources, the samples, the XML and path
// helpers, the log and the checks.
#pragma once

#include <memory>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "Core/Resource.h"
#include "Core/ResourceLoader.h"
#include "MM/AudioSample.h"
#include "MM/AudioSource.h"
#include "Utils/Xml.h"

namespace MM {

class AudioManager;
class AudioResource;
typedef boost::intrusive_ptr<AudioResource> AudioResourcePtr;

class AudioResource : public Resource {
public:
    enum Mode { OnDemand = 0, Stream = 1, Cache = 2, StreamCache = 3 };
    enum VolumeMode { SoundVolume = 0, MusicVolume = 1, AmbienceVolume = 2 };

    AudioResource(const std::string& name, const std::string& path, int mode, int mix,
                  float volumeFactor, int volumeMode, float pan, bool pausable);

    // A resource described by a "sample" element, whose parent (the section) may give
    // "basePath" and "mode"; null for a missing element.
    static AudioResourcePtr Create(const Xml::Element* element);

    const std::string& GetName() const override { return _name; }
    int GetMemoryInUse() const override;

    // A new sample ready to be played; a resource that is not loaded is loaded first.
    // Null when no source can be made for it.
    AudioSamplePtr CreateSample(AudioManager* manager, bool track);

    const std::string& GetPath() const { return _path; }
    int GetMode() const { return _mode; }
    int GetMix() const { return _mix; }
    float GetVolumeFactor() const { return _volumeFactor; }
    int GetVolumeMode() const { return _volumeMode; }
    float GetPan() const { return _pan; }
    bool IsPausable() const { return _pausable; }
    // Format of cached PCM; 0 when the cache holds a compressed file or nothing.
    int GetChannels() const { return _channels; }
    int GetRate() const { return _rate; }
    int GetBits() const { return _bits; }
    SharedBytes GetCache() const { return _cache; }

private:
    friend class AudioResourceLoader;

    std::string _name;
    std::string _path;
    int _mode;
    int _mix;
    float _volumeFactor;
    int _volumeMode;
    float _pan;
    bool _pausable;
    SharedBytes _cache;
    int _channels;
    int _rate;
    int _bits;
};

// Fills the cache of a caching sound resource and empties it.
class AudioResourceLoader : public ResourceLoader {
public:
    void LoadData(Resource* resource) override;
    void FinishLoad(Resource* resource) override;
    void UnloadData(Resource* resource) override;
};

}  // namespace MM

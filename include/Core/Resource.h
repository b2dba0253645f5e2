// Resource: the base of every named asset that can be loaded and released.
//
// Every use is counted: the first use loads the resource, the release of the
// last use unloads it. Reading and decoding is done by the resource's
// ResourceLoader in one of three load modes (ResourceLoadMode below); in the
// deferred mode a use or release only records a request that the global
// ResourceLoadManager applies once per frame.
// Resources are heap objects shared through counted references; a queued
// background load holds one until its job is completed or dropped. RefCounter is a
// virtual base, so a resource that also has other counted interfaces (a texture is
// bindable and drawable too) keeps one count.
// All operations run on the main thread; only a loader's decoding step runs on a
// worker. Depends on RefCounter, the checks, ResourceLoader and ResourceLoadManager.
#pragma once

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "RefCounter.h"

class ResourceLoader;
class ResourceLoadManager;

// Load modes, passed as a plain int to every loading operation.
namespace ResourceLoadMode {
// Read, decode and finish on the calling thread before the call returns.
constexpr int Sync = 0;
// Decode on async queue 0; finished when something waits for it.
constexpr int Async = 1;
// Uses and releases only record a request for the load manager's next update,
// which then decodes on async queue 1.
constexpr int Deferred = 2;
}  // namespace ResourceLoadMode

class Resource : public virtual RefCounter {
public:
    typedef boost::intrusive_ptr<Resource> HardPtr;

    Resource();
    virtual ~Resource();

    Resource(const Resource&) = delete;

    virtual const std::string& GetName() const = 0;
    // The bytes the resource holds.
    virtual int GetMemoryInUse() const = 0;

    // Makes the data available; without a loader this only marks it loaded.
    virtual void Load(int mode);
    // Drops the data; a queued load is waited for and dropped first.
    virtual void Unload(int mode);
    // A deferred use made the projected use count 1.
    virtual void OnLoadRequested(ResourceLoadManager& manager);
    // A deferred release made the projected use count 0 or less.
    virtual void OnUnloadRequested(ResourceLoadManager& manager);
    // Stores a use count decided by the load manager and loads or unloads to match.
    virtual void SetUseCount(int count, int mode);

    void BeginUse(int mode);
    void EndUse(int mode);

    // Finishes a background load now, on the calling thread.
    void WaitForLoading();
    // True while the loader has a load under way (a queued job, or the decoding
    // step of a synchronous load while it runs).
    bool IsLoading() const;
    // Loads the data again, dropping a queued load first.
    void Reload(int mode);

    bool IsLoaded() const { return _is_loaded; }
    int GetUseCount() const { return _use_count; }
    ResourceLoader* GetLoader() const { return _loader.get(); }

protected:
    // Assigning a resource's content (a text replaced by a newly read one) leaves its
    // use count, loaded mark and loader as they are.
    Resource& operator=(const Resource&) { return *this; }

    // Number of current uses; negative only after unbalanced releases.
    int _use_count;
    // True while the data is loaded and ready.
    bool _is_loaded;
    // Subclasses that have data to read create their loader in the constructor.
    boost::intrusive_ptr<ResourceLoader> _loader;

    // The loader's completion marks the resource loaded.
    friend class ResourceLoader;
};

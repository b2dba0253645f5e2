// ResourceLoader: loads the data of one resource in a given load mode.
//
// A subclass supplies three steps: the decoding step (LoadData), which reads and
// decodes files and may run on a worker thread; the finishing step (FinishLoad),
// which runs on the main thread (GPU uploads belong here); and UnloadData. In mode 0
// both steps run on the calling thread; in modes 1 and 2 the decoding step is posted
// to async queue 0 or 1 and the finishing step runs as the job's completion on the
// main thread.
// Everything except LoadData runs on the main thread. Depends on Resource and the
// async working queue.
#pragma once

#include "RefCounter.h"

class Resource;

class ResourceLoader : public RefCounter {
public:
    ResourceLoader();
    ~ResourceLoader() override;

    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;

    // The decoding step; may run on a worker thread and may throw a standard
    // exception to report failure. It must touch only data of its own resource that
    // no main-thread code reads while the resource is loading.
    virtual void LoadData(Resource* resource) = 0;
    // The finishing step, on the main thread.
    virtual void FinishLoad(Resource* resource) = 0;
    // Drops what the other two steps produced.
    virtual void UnloadData(Resource* resource) = 0;

    // Starts a load, or, in mode 0 while a background job is queued, completes that
    // job now on the calling thread.
    void Load(Resource* resource, int mode);
    // Drops a queued load, then unloads the data.
    void Unload(Resource* resource, int mode);
    // Drops a queued load without finishing it: waits for its decoding step and
    // skips the finishing step.
    void CancelLoad();
    // The completion of a load; message is the error text when failed.
    void OnLoaded(Resource* resource, bool failed, const char* message);

    // A load is under way: a queued job, or a synchronous decoding step running.
    bool IsLoading() const { return _isQueued; }
    // A background job is queued.
    bool HasQueuedJob() const { return _queueItemId != 0; }

protected:
    // A queued load was dropped once its decoding step had ended: forget what that
    // step made. Main thread.
    virtual void OnLoadDropped() {}

private:
    void ClearLoadState();

    // The async working queue's id of the queued job; 0 when none.
    int _queueItemId;
    // The mode of the load under way; 0 when none.
    int _loadMode;
    // True from the start of a load until its completion ran or it was cancelled.
    bool _isQueued;
};

// Running a loader's steps in the three load modes, cancelling and completing jobs.
// Depends on Resource, the async working queue and the checks.
#include "Core/ResourceLoader.h"

#include <exception>
#include <string>

#include "AsyncWorkingQueue/AsyncWorkingQueue.h"
#include "Core/Resource.h"

ResourceLoader::ResourceLoader() : _queueItemId(0), _loadMode(0), _isQueued(false) {}

ResourceLoader::~ResourceLoader() {}

void ResourceLoader::ClearLoadState() {
    _queueItemId = 0;
    _loadMode = 0;
    _isQueued = false;
}

void ResourceLoader::Load(Resource* resource, int mode) {
    if (_isQueued) {
        if (_loadMode != ResourceLoadMode::Sync && mode == ResourceLoadMode::Sync) {
            Assert(_queueItemId != 0);
            if (_queueItemId != 0) {
                // Runs OnLoaded, which clears the load state.
                AsyncWorkingQueue::Instance().CompleteJobNow(_queueItemId);
            }
        }
        return;
    }
    // An unknown mode is refused before anything is recorded, so that the loader
    // does not stay marked as loading with no job that could ever end the load.
    if (mode != ResourceLoadMode::Sync && mode != ResourceLoadMode::Async &&
        mode != ResourceLoadMode::Deferred) {
        Halt("Unknown load mode provided");
        return;
    }
    _loadMode = mode;
    _isQueued = true;

    if (mode == ResourceLoadMode::Sync) {
        try {
            LoadData(resource);
            ClearLoadState();
            FinishLoad(resource);
            resource->_is_loaded = true;
        } catch (const std::exception& e) {
            OnLoaded(resource, true, e.what());
        } catch (...) {
            OnLoaded(resource, true, "unknown exception");
        }
        return;
    }

    // The job holds the resource by plain pointer; the completion keeps it (and
    // through it this loader) alive until the job is completed or dropped. Both the
    // completion and its reference live only on the main thread.
    Resource::HardPtr keepAlive(resource);
    ResourceLoader* loader = this;
    _queueItemId =
        AsyncWorkingQueue::Instance().AddJob([loader, resource] { loader->LoadData(resource); },
                                             [keepAlive, loader](bool failed, const char* message) {
                                                 loader->OnLoaded(keepAlive.get(), failed, message);
                                             },
                                             mode == ResourceLoadMode::Async ? 0 : 1);
}

void ResourceLoader::OnLoaded(Resource* resource, bool failed, const char* message) {
    ClearLoadState();
    if (failed) {
        Halt(message ? message : "");
        return;
    }
    // A finishing step that throws ends the load like a failed decoding step, on the
    // main thread here, instead of unwinding through the queue and the frame loop.
    try {
        FinishLoad(resource);
        resource->_is_loaded = true;
    } catch (const std::exception& e) {
        Halt(e.what());
    } catch (...) {
        Halt("unknown exception");
    }
}

void ResourceLoader::CancelLoad() {
    if (!_isQueued) {
        return;
    }
    Assert(_queueItemId != 0);
    if (_queueItemId != 0) {
        AsyncWorkingQueue::Instance().WaitAndDropJob(_queueItemId);
        OnLoadDropped();
    }
    ClearLoadState();
}

void ResourceLoader::Unload(Resource* resource, int) {
    CancelLoad();
    if (resource->_is_loaded) {
        UnloadData(resource);
        resource->_is_loaded = false;
    }
}

// Use counting and the default load, unload and reload of resources.
// Depends on ResourceLoader (the actual loading) and the global ResourceLoadManager
// (deferred uses and releases).
#include "Core/Resource.h"

#include "Core/ResourceLoadManager.h"
#include "Core/ResourceLoader.h"

Resource::Resource() : _use_count(0), _is_loaded(false) {}

Resource::~Resource() {}

void Resource::BeginUse(int mode) {
    if (mode == ResourceLoadMode::Deferred) {
        ResourceLoadManager::Instance().RequestLoad(this);
        return;
    }
    Assert(_use_count >= 0);
    if (++_use_count == 1) {
        Load(mode);
    }
}

void Resource::EndUse(int mode) {
    if (mode == ResourceLoadMode::Deferred) {
        ResourceLoadManager::Instance().RequestUnload(this);
        return;
    }
    Assert(_use_count > 0);
    if (--_use_count == 0) {
        Unload(mode);
    }
}

void Resource::Load(int mode) {
    if (_is_loaded) {
        return;
    }
    // A background request while a job is queued is left to that job; a synchronous
    // one goes on to the loader, which finishes the job now.
    if (mode != ResourceLoadMode::Sync && IsLoading()) {
        return;
    }
    if (_loader) {
        _loader->Load(this, mode);
    } else {
        _is_loaded = true;
    }
}

void Resource::Unload(int mode) {
    if (!_is_loaded && !IsLoading()) {
        return;
    }
    if (_loader) {
        _loader->Unload(this, mode);
    } else {
        _is_loaded = false;
    }
}

void Resource::OnLoadRequested(ResourceLoadManager&) {}

void Resource::OnUnloadRequested(ResourceLoadManager&) {}

void Resource::SetUseCount(int count, int mode) {
    _use_count = count;
    if (count < 1) {
        Unload(mode);
    } else {
        Load(mode);
    }
}

bool Resource::IsLoading() const {
    return _loader && _loader->IsLoading();
}

void Resource::WaitForLoading() {
    if (_is_loaded || !_loader) {
        return;
    }
    if (_loader->HasQueuedJob()) {
        _loader->Load(this, ResourceLoadMode::Sync);
    } else {
        Halt("It's not normal to wait for loading a resource which is not even being loaded");
    }
}

void Resource::Reload(int mode) {
    if (!_is_loaded && !IsLoading()) {
        return;
    }
    if (_loader && _loader->HasQueuedJob()) {
        _loader->CancelLoad();
    }
    if (_is_loaded) {
        Unload(mode);
    }
    Load(mode);
}

// Deferred uses and releases, applied once per frame.
// Depends on Resource and the checks.
#include "Core/ResourceLoadManager.h"

#include <utility>
#include <vector>

#include "Core/ResourceManager.h"

ResourceLoadManager::ResourceLoadManager(int mode) : _mode(mode) {}

ResourceLoadManager::~ResourceLoadManager() {
    Clear();
}

ResourceLoadManager& ResourceLoadManager::Instance() {
    // Built after the registry (and so destroyed before it), like their static set-up.
    ResourceManager::Instance();
    static ResourceLoadManager instance(ResourceLoadMode::Deferred);
    return instance;
}

int ResourceLoadManager::AddRequest(Resource* res, int delta) {
    auto it = _requests.find(res);
    if (it == _requests.end()) {
        it = _requests.emplace(res, Request{Resource::HardPtr(res), 0}).first;
    }
    it->second.change += delta;
    return res->GetUseCount() + it->second.change;
}

void ResourceLoadManager::RequestLoad(Resource* res) {
    if (!res) {
        Halt("Invalid argument 'res'");
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (AddRequest(res, 1) == 1) {
        res->OnLoadRequested(*this);
    }
}

void ResourceLoadManager::RequestUnload(Resource* res) {
    if (!res) {
        Halt("Invalid argument 'res'");
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (AddRequest(res, -1) <= 0) {
        res->OnUnloadRequested(*this);
    }
}

void ResourceLoadManager::Update() {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (_requests.empty()) {
        return;
    }
    // The new counts are taken from the table as it stands and the table is emptied
    // before anything is applied: a use or release that a load or unload below
    // requests goes into the fresh table and is applied by the next update, so no
    // request is lost and the walk never runs over a table that changes under it.
    std::vector<std::pair<Resource::HardPtr, int>> counts;
    counts.reserve(_requests.size());
    for (const auto& entry : _requests) {
        const int projected = entry.first->GetUseCount() + entry.second.change;
        counts.emplace_back(entry.second.res, projected < 1 ? 0 : projected);
    }
    _requests.clear();

    // Releases first, so that memory is freed before new loads start.
    for (const auto& entry : counts) {
        if (entry.second == 0) {
            entry.first->SetUseCount(0, _mode);
        }
    }
    for (const auto& entry : counts) {
        if (entry.second != 0) {
            entry.first->SetUseCount(entry.second, _mode);
        }
    }
}

void ResourceLoadManager::Clear() {
    Requests dropped;
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        dropped.swap(_requests);
    }
    // The last references may go here; the resources' destructors run without
    // the lock and without a table in the middle of a change.
}

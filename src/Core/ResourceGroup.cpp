// Resource groups: members follow the group's use.
// Depends on Resource and ResourceLoadManager.
#include "Core/ResourceGroup.h"

#include "Core/ResourceLoadManager.h"

ResourceGroup::ResourceGroup(const std::string& name) : _name(name) {}

// Releases every member, and ends their uses first when the group is loaded.
ResourceGroup::~ResourceGroup() {
    RemoveAll();
}

// Counts only the group object itself, not the memory of its members.
int ResourceGroup::GetMemoryInUse() const {
    return static_cast<int>(sizeof(*this));
}

// Callers walk this copy, which holds each member, so the loop never runs over the map itself
// while a member's use or release is applied.
std::vector<Resource::HardPtr> ResourceGroup::Snapshot() const {
    std::vector<Resource::HardPtr> members;
    members.reserve(_resources.size());
    for (const auto& entry : _resources) {
        members.push_back(entry.second);
    }
    return members;
}

// Members begin use only when the group goes from unloaded to loaded, so a repeated Load adds no
// extra uses.
void ResourceGroup::Load(int mode) {
    if (!_is_loaded) {
        for (const Resource::HardPtr& res : Snapshot()) {
            res->BeginUse(mode);
        }
    }
    Resource::Load(mode);
}

void ResourceGroup::Unload(int mode) {
    if (_is_loaded) {
        for (const Resource::HardPtr& res : Snapshot()) {
            res->EndUse(mode);
        }
    }
    Resource::Unload(mode);
}

// Each member gets its own deferred request, which the load manager applies in the same update.
void ResourceGroup::OnLoadRequested(ResourceLoadManager& manager) {
    for (const Resource::HardPtr& res : Snapshot()) {
        manager.RequestLoad(res.get());
    }
}

void ResourceGroup::OnUnloadRequested(ResourceLoadManager& manager) {
    for (const Resource::HardPtr& res : Snapshot()) {
        manager.RequestUnload(res.get());
    }
}

void ResourceGroup::SetUseCount(int count, int) {
    // In the deferred mode the members got their own requests through
    // OnLoadRequested and OnUnloadRequested, and their own counts in the same update.
    _use_count = count;
    _is_loaded = count > 0;
}

void ResourceGroup::AddResource(Resource* resource) {
    if (!resource) {
        Assert(false);
        return;
    }
    // Adding a resource that is already a member does nothing; a new member of a loaded group
    // begins use at once.
    if (_resources.try_emplace(resource, resource).second && _is_loaded) {
        resource->BeginUse(ResourceLoadMode::Async);
    }
}

bool ResourceGroup::Contains(Resource* resource) const {
    return _resources.count(resource) != 0;
}

// Appends to the vector without clearing it.
void ResourceGroup::GetResources(std::vector<Resource*>& resources) const {
    resources.reserve(resources.size() + _resources.size());
    for (const auto& entry : _resources) {
        resources.push_back(entry.first);
    }
}

void ResourceGroup::RemoveAll() {
    Members members;
    // The map is emptied before any release runs; the members' references drop when this function
    // returns.
    members.swap(_resources);
    if (_is_loaded) {
        for (const auto& entry : members) {
            entry.second->EndUse(ResourceLoadMode::Sync);
        }
    }
}

// The resource registry.
// Depends on Resource, ResourceGroup, the checks and the log.
#include "Core/ResourceManager.h"

#include <cstdlib>
#include <memory>

#include <cxxabi.h>

#include "AsyncWorkingQueue/AsyncWorkingQueue.h"
#include "Core/Log.h"

ResourceManager::ResourceManager() {}

ResourceManager::~ResourceManager() {
    RemoveAll();
}

ResourceManager& ResourceManager::Instance() {
    // The log and the async working queue are built first, so that they are
    // destroyed after the registry, whose last resources may still log or cancel jobs.
    Log::Logger::Instance();
    AsyncWorkingQueue::Instance();
    static ResourceManager instance;
    return instance;
}

std::string ResourceManager::ReadableTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), NULL, NULL, &status), std::free);
    return std::string("class ") + (status == 0 && demangled ? demangled.get() : type.name());
}

Resource* ResourceManager::AddResource(const std::type_info& type, Resource* res) {
    if (!res) {
        Halt("Argument 'res' is null");
        return NULL;
    }
    const std::string name = res->GetName();
    bool added = false;
    {
        // A refused resource is not adopted: a reference taken and dropped here would
        // free a resource that nobody else holds while the caller still has it.
        std::lock_guard<std::recursive_mutex> guard(_lock);
        ByName& byName = _byType[std::type_index(type)];
        if (byName.find(name) == byName.end()) {
            byName.emplace(name, Resource::HardPtr(res));
            added = true;
        }
    }
    if (!added) {
        WriteWarning("Resource '" + name + "' of type '" + ReadableTypeName(type) +
                     "' already exists");
    }
    return res;
}

Resource* ResourceManager::FindLocked(const std::type_info& type, const std::string& name) const {
    auto byName = _byType.find(std::type_index(type));
    if (byName == _byType.end()) {
        return NULL;
    }
    auto it = byName->second.find(name);
    return it == byName->second.end() ? NULL : it->second.get();
}

Resource* ResourceManager::Find(const std::type_info& type, const std::string& name) const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return FindLocked(type, name);
}

Resource* ResourceManager::Get(const std::type_info& type, const std::string& name) const {
    Resource* res = Find(type, name);
    if (!res) {
        Halt("resource '" + name + "' of type '" + ReadableTypeName(type) + "' not found");
    }
    return res;
}

bool ResourceManager::Contains(const std::type_info& type, const std::string& name) const {
    return Find(type, name) != NULL;
}

void ResourceManager::GetAllOfType(const std::type_info& type,
                                   std::vector<Resource*>& resources) const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    auto byName = _byType.find(std::type_index(type));
    if (byName == _byType.end()) {
        return;
    }
    resources.reserve(resources.size() + byName->second.size());
    for (const auto& entry : byName->second) {
        resources.push_back(entry.second.get());
    }
}

int ResourceManager::GetMemoryInUse(const std::type_info& type) const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    int total = 0;
    auto byName = _byType.find(std::type_index(type));
    if (byName != _byType.end()) {
        for (const auto& entry : byName->second) {
            total += entry.second->GetMemoryInUse();
        }
    }
    return total;
}

void ResourceManager::RemoveAllOfType(const std::type_info& type) {
    // The registrations are moved out under the lock and dropped after it: a
    // resource destroyed here (a group releasing its members) may call back into the
    // registry, which must not be in the middle of a change then.
    ByName dropped;
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        auto byName = _byType.find(std::type_index(type));
        if (byName != _byType.end()) {
            dropped.swap(byName->second);
        }
    }
}

void ResourceManager::FindAllByName(const std::string& name,
                                    std::vector<Resource*>& resources) const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    for (const auto& byName : _byType) {
        auto it = byName.second.find(name);
        if (it != byName.second.end()) {
            resources.push_back(it->second.get());
        }
    }
}

void ResourceManager::GetGroupsContaining(Resource* res, std::vector<std::string>& groups) const {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    auto byName = _byType.find(std::type_index(typeid(ResourceGroup)));
    if (byName == _byType.end()) {
        return;
    }
    for (const auto& entry : byName->second) {
        ResourceGroup* group = dynamic_cast<ResourceGroup*>(entry.second.get());
        if (group && group->Contains(res)) {
            groups.push_back(entry.first);
        }
    }
}

ResourceGroup* ResourceManager::GetOrCreateGroup(const std::string& name) {
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (ResourceGroup* group = Find<ResourceGroup>(name)) {
        return group;
    }
    boost::intrusive_ptr<ResourceGroup> group(new ResourceGroup(name));
    Add<ResourceGroup>(group.get());
    // When a resource of another class holds the name under the group type (only
    // possible through AddResource), the registered one is not a group and the new
    // group is not registered: the caller gets null rather than a group that goes
    // away with this function.
    return Find<ResourceGroup>(name);
}

void ResourceManager::RemoveAll() {
    std::vector<ByName> dropped;
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        dropped.reserve(_byType.size());
        for (auto& byName : _byType) {
            dropped.emplace_back();
            dropped.back().swap(byName.second);
        }
    }
}

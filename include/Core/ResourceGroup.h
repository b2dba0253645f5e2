// ResourceGroup: a named set of resources that are used and released together.
//
// Using the group uses every member, releasing it releases every member. Groups are
// filled from resource descriptions and used by layers and scripts.
// Depends on Resource and ResourceLoadManager.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Resource.h"

// The group whose resources are used at once (compared exactly).
constexpr const char kCommonGroup[] = "Common";

class ResourceGroup : public Resource {
public:
    explicit ResourceGroup(const std::string& name);
    ~ResourceGroup() override;

    const std::string& GetName() const override { return _name; }
    // The group object alone; the members' memory is not included.
    int GetMemoryInUse() const override;

    void Load(int mode) override;
    void Unload(int mode) override;
    void OnLoadRequested(ResourceLoadManager& manager) override;
    void OnUnloadRequested(ResourceLoadManager& manager) override;
    void SetUseCount(int count, int mode) override;

    // A resource is a member at most once; one added to a loaded group is put in
    // use at once, in background mode.
    void AddResource(Resource* resource);
    bool Contains(Resource* resource) const;
    // Appends every member; the group keeps the references.
    void GetResources(std::vector<Resource*>& resources) const;
    // Releases (synchronously, when the group is loaded) and drops every member.
    void RemoveAll();

private:
    // Keyed by the member's address, so that a lookup takes no counted reference.
    typedef std::unordered_map<Resource*, Resource::HardPtr> Members;

    // A copy of the members, so that a member's use may change the set safely.
    std::vector<Resource::HardPtr> Snapshot() const;

    std::string _name;
    Members _resources;
};

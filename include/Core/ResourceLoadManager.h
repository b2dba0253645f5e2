// ResourceLoadManager: turns the deferred uses and releases of load mode 2 into
// loads and unloads once per frame.
//
// A deferred use or release only adds +1 or -1 to the resource's pending change;
// Update then gives every resource with a pending change its new use count,
// applying all releases before all uses, so that a resource released by one owner
// and used by another in the same frame is never unloaded and loaded again, and
// memory is freed before new loads start.
// Depends on Resource.
#pragma once

#include <mutex>
#include <unordered_map>

#include "Core/Resource.h"

class ResourceLoadManager {
public:
    // mode: the load mode that Update passes on to the resources.
    explicit ResourceLoadManager(int mode);
    virtual ~ResourceLoadManager();

    ResourceLoadManager(const ResourceLoadManager&) = delete;
    ResourceLoadManager& operator=(const ResourceLoadManager&) = delete;

    // The global instance, which works in the deferred mode.
    static ResourceLoadManager& Instance();

    // Records one deferred use; the resource's OnLoadRequested runs when its
    // projected use count becomes exactly 1.
    void RequestLoad(Resource* res);
    // Records one deferred release; the resource's OnUnloadRequested runs whenever
    // its projected use count is then 0 or less.
    void RequestUnload(Resource* res);
    // Applies and forgets all requests: releases first, then uses.
    void Update();
    // Forgets all requests without applying them.
    void Clear();

private:
    // The sum of the +1 and -1 requests received for a resource since the last
    // Update; the entry keeps its resource alive until then.
    struct Request {
        Resource::HardPtr res;
        int change;
    };
    // Keyed by the resource's address, so that a lookup takes no counted reference.
    typedef std::unordered_map<Resource*, Request> Requests;

    // Adds delta to the resource's entry and returns its projected use count.
    int AddRequest(Resource* res, int delta);

    Requests _requests;
    int _mode;
    mutable std::recursive_mutex _lock;
};

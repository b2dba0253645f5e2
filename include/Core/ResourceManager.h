// ResourceManager: the registry of all resources by registration type and name.
//
// Every resource is registered once, under the type given to Add<T> (not its own
// class: a partial texture added as a texture is found as a texture) and its name;
// the registry holds a counted reference until the resource is removed. Typed access
// fails loudly: Get of a missing resource halts with a message naming it.
// Every operation holds a recursive lock while it reads or changes the registry;
// pointers handed out are plain and must not be kept past a removal.
// Depends on Resource, ResourceGroup, the checks and the log.
#pragma once

#include <mutex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Core/Resource.h"
#include "Core/ResourceGroup.h"
#include "Utils/Checks.h"

class ResourceManager {
public:
    ResourceManager();
    ~ResourceManager();

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // The global registry.
    static ResourceManager& Instance();

    // Registers res under (type, its name) and returns res. A taken name is refused
    // with a warning; the resource registered first stays, and the refused one is
    // left to whoever holds it (the registry takes no reference to it).
    Resource* AddResource(const std::type_info& type, Resource* res);
    Resource* Find(const std::type_info& type, const std::string& name) const;
    // Like Find, but a missing resource halts.
    Resource* Get(const std::type_info& type, const std::string& name) const;
    bool Contains(const std::type_info& type, const std::string& name) const;
    // Appends every resource registered under type.
    void GetAllOfType(const std::type_info& type, std::vector<Resource*>& resources) const;
    // The memory in use of every resource registered under type.
    int GetMemoryInUse(const std::type_info& type) const;
    // Drops every registration under type; nothing is unloaded.
    void RemoveAllOfType(const std::type_info& type);

    // Appends the resource of that name of every type that has one.
    void FindAllByName(const std::string& name, std::vector<Resource*>& resources) const;
    // Appends the name of every registered group of which res is a member.
    void GetGroupsContaining(Resource* res, std::vector<std::string>& groups) const;
    // The registered group of that name, created empty and registered when missing.
    ResourceGroup* GetOrCreateGroup(const std::string& name);
    // Drops every registration of every type; nothing is unloaded.
    void RemoveAll();

    // Registers res under T; a resource that is not a T is reported and not
    // registered, so that it is never handed out as a T.
    template <class T, class R>
    R* Add(R* res) {
        if (res && dynamic_cast<T*>(res) == NULL) {
            Assert2(dynamic_cast<T*>(res) != NULL, "T must be a base of res");
            return res;
        }
        AddResource(typeid(T), res);
        return res;
    }

    template <class T>
    T* Find(const std::string& name) const {
        return dynamic_cast<T*>(Find(typeid(T), name));
    }

    // A missing resource halts with its name; one registered under T that is not a
    // T (possible only through AddResource) is reported the same way as in Add<T>.
    // Both return null.
    template <class T>
    T* Get(const std::string& name) const {
        Resource* res = Get(typeid(T), name);
        if (!res) {
            return NULL;
        }
        T* typed = dynamic_cast<T*>(res);
        Assert2(dynamic_cast<T*>(res) != NULL, "T must be a base of res");
        return typed;
    }

    template <class T>
    bool Contains(const std::string& name) const {
        return Contains(typeid(T), name);
    }

    // Puts the content of a newly read resource into the one registered under T with
    // the same name and returns the registered one, whose owners keep their pointers
    // and see the new content. Both must be of the implementation class Impl, which
    // is assigned; res itself is not registered. Failures halt and return null.
    template <class T, class Impl>
    T* Replace(const boost::intrusive_ptr<T>& res);

    // The readable name of a type ("class Render::Sheet"), as used in messages.
    static std::string ReadableTypeName(const std::type_info& type);

private:
    typedef std::unordered_map<std::string, Resource::HardPtr> ByName;
    typedef std::unordered_map<std::type_index, ByName> ByType;

    Resource* FindLocked(const std::type_info& type, const std::string& name) const;

    ByType _byType;
    mutable std::recursive_mutex _lock;
};

template <class T, class Impl>
T* ResourceManager::Replace(const boost::intrusive_ptr<T>& res) {
    if (!res) {
        Halt("Argument 'res' is null");
        return NULL;
    }
    const std::string name = res->GetName();
    T* found = Find<T>(name);
    if (!found) {
        Halt("Resource '" + name + "' of type '" + ReadableTypeName(typeid(*res)) +
             "' wasn't found for replacing");
        return NULL;
    }
    Impl* target = dynamic_cast<Impl*>(found);
    if (!target) {
        Halt("Resource '" + name + "' of type '" + ReadableTypeName(typeid(*found)) +
             "' is inappropriate");
        return NULL;
    }
    Impl* source = dynamic_cast<Impl*>(res.get());
    if (!source) {
        Halt("Resource '" + name + "' of type '" + ReadableTypeName(typeid(*res)) +
             "' is inappropriate");
        return NULL;
    }
    if (target != source) {
        *target = *source;
    }
    return found;
}

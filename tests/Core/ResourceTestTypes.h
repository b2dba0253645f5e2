// Small resource classes with real loaders, shared by the resource tests.
//
// TestLoader "decodes" by filling its resource's data on whatever thread runs the
// step, and can be told to throw or to hold the decoding step until released.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Core/Resource.h"
#include "Core/ResourceLoadManager.h"
#include "Core/ResourceLoader.h"

namespace restest {

// Shared record of what happened, in order, across resources.
typedef std::vector<std::string> EventLog;

class TestResource;

class TestLoader : public ResourceLoader {
public:
    enum class Failure { None, Standard, Other };

    void LoadData(Resource* resource) override;
    void FinishLoad(Resource* resource) override;
    void UnloadData(Resource* resource) override;

    // Holds the next decoding steps until Release.
    void Hold() {
        std::lock_guard<std::mutex> lock(gateMutex);
        gateOpen = false;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(gateMutex);
            gateOpen = true;
        }
        gate.notify_all();
    }

    std::atomic<int> loadDataCalls{0};
    std::atomic<bool> decoding{false};
    int finishCalls = 0;
    int unloadCalls = 0;
    std::thread::id decodeThread;
    std::thread::id finishThread;
    // IsLoading of the resource, as the synchronous decoding step saw it.
    bool loadingSeenWhileDecoding = false;
    Failure failure = Failure::None;
    // A standard exception thrown by the finishing step.
    bool finishFails = false;
    std::string failureText = "decoder broke";

private:
    std::mutex gateMutex;
    std::condition_variable gate;
    bool gateOpen = true;
};

class TestResource : public Resource {
public:
    explicit TestResource(const std::string& name, bool withLoader = true,
                          EventLog* events = nullptr)
        : _name(name), _events(events) {
        ++alive;
        if (withLoader) {
            _loader = new TestLoader;
        }
    }
    ~TestResource() override { --alive; }

    const std::string& GetName() const override { return _name; }
    int GetMemoryInUse() const override { return static_cast<int>(decoded.size()); }

    void OnLoadRequested(ResourceLoadManager& manager) override {
        ++loadRequests;
        Resource::OnLoadRequested(manager);
    }
    void OnUnloadRequested(ResourceLoadManager& manager) override {
        ++unloadRequests;
        Resource::OnUnloadRequested(manager);
    }
    void SetUseCount(int count, int mode) override {
        if (_events) {
            _events->push_back(_name + "=" + std::to_string(count));
        }
        Resource::SetUseCount(count, mode);
    }

    TestLoader& Loader() { return *static_cast<TestLoader*>(_loader.get()); }

    // Data filled by the decoding step and made ready by the finishing step.
    std::vector<int> decoded;
    bool ready = false;
    int loadRequests = 0;
    int unloadRequests = 0;

    static int alive;

private:
    std::string _name;
    EventLog* _events;
};

// A resource of an unrelated class, for registrations under the wrong type.
class OtherResource : public Resource {
public:
    explicit OtherResource(const std::string& name) : _name(name) {}
    const std::string& GetName() const override { return _name; }
    int GetMemoryInUse() const override { return 7; }

private:
    std::string _name;
};

// A subclass registered under its base class, like a partial texture.
class DerivedResource : public TestResource {
public:
    explicit DerivedResource(const std::string& name) : TestResource(name, false) {}
};

// A resource whose content can be replaced by a newly read one.
class TextResource : public Resource {
public:
    TextResource(const std::string& name, const std::string& text) : _name(name), text(text) {}
    TextResource& operator=(const TextResource& other) {
        Resource::operator=(other);
        text = other.text;
        return *this;
    }
    const std::string& GetName() const override { return _name; }
    int GetMemoryInUse() const override { return static_cast<int>(text.size()); }

private:
    std::string _name;

public:
    std::string text;
};

// A resource that uses another one, the way a sheet uses its texture.
class UserResource : public TestResource {
public:
    UserResource(const std::string& name, Resource* used, EventLog* events = nullptr)
        : TestResource(name, false, events), _used(used) {}

    void Load(int mode) override {
        if (!_is_loaded) {
            _used->BeginUse(mode);
        }
        TestResource::Load(mode);
    }
    void Unload(int mode) override {
        if (_is_loaded) {
            _used->EndUse(mode);
        }
        TestResource::Unload(mode);
    }

private:
    Resource::HardPtr _used;
};

}  // namespace restest

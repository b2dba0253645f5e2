/*
 * Implements the test loader's steps and the live-resource count. Decoding waits at the gate,
 * records its thread and the resource's loading state, and fills data. Finishing marks the
 * resource ready, and unloading empties it. Each step counts its calls.
 */
#include "ResourceTestTypes.h"

namespace restest {

int TestResource::alive = 0;

void TestLoader::LoadData(Resource* resource) {
    {
        std::unique_lock<std::mutex> lock(gateMutex);
        gate.wait(lock, [this] { return gateOpen; });
    }
    decoding = true;
    decodeThread = std::this_thread::get_id();
    loadingSeenWhileDecoding = resource->IsLoading();
    ++loadDataCalls;
    auto* res = static_cast<TestResource*>(resource);
    res->decoded.assign(16, 1);
    decoding = false;
    // The data is already filled here, so a failing decode still leaves it behind.
    if (failure == Failure::Standard) {
        throw std::runtime_error(failureText);
    }
    if (failure == Failure::Other) {
        throw 42;
    }
}

void TestLoader::FinishLoad(Resource* resource) {
    ++finishCalls;
    finishThread = std::this_thread::get_id();
    if (finishFails) {
        throw std::runtime_error("upload broke");
    }
    static_cast<TestResource*>(resource)->ready = true;
}

void TestLoader::UnloadData(Resource* resource) {
    ++unloadCalls;
    auto* res = static_cast<TestResource*>(resource);
    res->decoded.clear();
    res->ready = false;
}

}  // namespace restest

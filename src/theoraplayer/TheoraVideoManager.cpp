/*
 * Owns the clips and the worker threads that decode them. Workers start with the first clip and
 * wait on _workChanged under _workLock; each takes the clip that wants work with the fewest ready
 * frames, plans its step under the lock, decodes without it and finishes under it again. A clip's
 * _busy flag keeps other workers, restart and destruction away while it is decoded. The destructor
 * stops the workers before it deletes the clips.
 */
#include "theoraplayer/TheoraVideoManager.h"

#include <algorithm>
#include <limits>

#include <theora/theoradec.h>
#include <vorbis/codec.h>

// A count of zero or less still gives one worker.
TheoraVideoManager::TheoraVideoManager(int workerThreads, LogFunction log)
    : _log(std::move(log)), _workerCount(std::max(1, workerThreads)) {
    logMessage(std::string("Initializing Theora Playback Library (libtheora: ") +
               th_version_string() + "; libvorbis: " + vorbis_version_string() + ")");
}

TheoraVideoManager::~TheoraVideoManager() {
    {
        std::lock_guard<std::mutex> lock(_workLock);
        // Set under the lock so a worker checking its wait predicate cannot miss it; a worker in
        // the middle of a step finishes that step first.
        _stopping = true;
    }
    _workChanged.notify_all();
    for (std::thread& worker : _workers) {
        worker.join();
    }
    for (TheoraVideoClip* clip : _clips) {
        delete clip;
    }
}

TheoraVideoClip* TheoraVideoManager::createVideoClip(std::unique_ptr<TheoraDataSource> source,
                                                     int precachedFrames, int largestSide) {
    if (!source) {
        throw TheoraException("invalid theora stream");
    }
    logMessage("Creating video from data source: " + source->repr());
    TheoraVideoClip* clip =
        new TheoraVideoClip(*this, std::move(source), precachedFrames, largestSide, _audioFactory);
    {
        std::lock_guard<std::mutex> lock(_workLock);
        _clips.push_back(clip);
    }
    startWorkers();
    _workChanged.notify_all();
    return clip;
}

// A clip not in the list is ignored, so a second call for the same clip does nothing.
void TheoraVideoManager::destroyVideoClip(TheoraVideoClip* clip) {
    std::unique_lock<std::mutex> lock(_workLock);
    const auto it = std::find(_clips.begin(), _clips.end(), clip);
    if (it == _clips.end()) {
        return;
    }
    // Out of the list no worker takes it up again; the one decoding it finishes first.
    _clips.erase(it);
    _workChanged.wait(lock, [clip] { return !clip->_busy; });
    lock.unlock();
    delete clip;
}

void TheoraVideoManager::update(float timeStep) {
    // A timer or an audio interface may destroy clips, and only this thread changes
    // the list: walk a copy, skipping clips that are gone.
    const std::vector<TheoraVideoClip*> clips = _clips;
    for (TheoraVideoClip* clip : clips) {
        if (std::find(_clips.begin(), _clips.end(), clip) == _clips.end()) {
            continue;
        }
        if (!clip->getTimer()->isPaused()) {
            clip->update(timeStep);
        }
    }
}

void TheoraVideoManager::update(TheoraVideoClip* clip, float timeStep) {
    if (std::find(_clips.begin(), _clips.end(), clip) == _clips.end()) {
        return;
    }
    if (!clip->getTimer()->isPaused()) {
        clip->update(timeStep);
    }
}

void TheoraVideoManager::logMessage(const std::string& text) {
    if (_log) {
        _log(text);
    }
}

// Only the first call starts threads.
void TheoraVideoManager::startWorkers() {
    if (!_workers.empty()) {
        return;
    }
    for (int i = 0; i < _workerCount; ++i) {
        _workers.emplace_back([this] { workerLoop(); });
    }
}

void TheoraVideoManager::notifyWork() {
    // Taking the lock orders the change before a worker's next look at the clips.
    { std::lock_guard<std::mutex> lock(_workLock); }
    _workChanged.notify_all();
}

// Ties go to the earlier clip, since only a strictly smaller count replaces the choice.
TheoraVideoClip* TheoraVideoManager::pickClip() {
    TheoraVideoClip* best = nullptr;
    size_t fewest = std::numeric_limits<size_t>::max();
    for (TheoraVideoClip* clip : _clips) {
        size_t ready = 0;
        if (clip->wantsDecoding(ready) && ready < fewest) {
            best = clip;
            fewest = ready;
        }
    }
    return best;
}

void TheoraVideoManager::workerLoop() {
    std::unique_lock<std::mutex> lock(_workLock);
    for (;;) {
        TheoraVideoClip* clip = nullptr;
        // The predicate stores the picked clip, so the clip used is the one found while the lock
        // was held.
        _workChanged.wait(lock, [&] { return _stopping || (clip = pickClip()) != nullptr; });
        if (_stopping) {
            return;
        }
        clip->_busy = true;
        const TheoraVideoClip::StepPlan plan = clip->planStep();
        lock.unlock();
        const TheoraVideoClip::StepResult result = clip->decodeStep(plan);
        lock.lock();
        clip->finishStep(result);
        clip->_busy = false;
        _workChanged.notify_all();
    }
}

// The video player kit's manager: makes and destroys video clips, decodes them ahead
// on its worker threads and advances them from the user's update.
//
// The workers start when the first clip is made and end with the manager. Every
// operation runs on one thread, the manager's user (the engine's main thread): the
// timers' updates, the wrap of auto-restarting clips and the hand-over of decoded sound
// to the audio interfaces all happen inside update on that thread. The work lock
// guards the clip list as the workers see it and each clip's decoding state; each
// clip's frame-queue lock guards its frames. Texts the kit logs go to the log
// function, on the user's thread. Depends on the clip and its interfaces, libtheora
// and libvorbis.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "theoraplayer/TheoraAudioInterface.h"
#include "theoraplayer/TheoraDataSource.h"
#include "theoraplayer/TheoraException.h"
#include "theoraplayer/TheoraVideoClip.h"

class TheoraVideoManager {
public:
    using LogFunction = std::function<void(const std::string&)>;

    // Logs the banner with the versions of libtheora and libvorbis.
    explicit TheoraVideoManager(int workerThreads = 1, LogFunction log = LogFunction());
    // Ends the workers and destroys the clips left.
    ~TheoraVideoManager();

    TheoraVideoManager(const TheoraVideoManager&) = delete;
    TheoraVideoManager& operator=(const TheoraVideoManager&) = delete;

    // A clip over the source, which it then owns, with precachedFrames slots in its
    // frame queue, or as many as fit in TheoraVideoClip::kFrameQueueBytes. Its
    // headers are read before this returns; a source without a Theora stream throws
    // TheoraException("invalid theora stream"), headers that do not parse (or a frame
    // beyond 8192 pixels on a side) "Error parsing Theora stream headers.", a picture
    // wider or taller than largestSide (the largest texture the user can show it in)
    // a text that gives both sizes, and a picture one frame of which does not fit the
    // frame queue a text that gives its size.
    TheoraVideoClip* createVideoClip(std::unique_ptr<TheoraDataSource> source,
                                     int precachedFrames = 8, int largestSide = 8192);
    // Waits until no worker decodes the clip, then destroys it.
    void destroyVideoClip(TheoraVideoClip* clip);

    // Asked for an audio interface by every clip with a sound track made afterwards;
    // not owned.
    void setAudioInterfaceFactory(TheoraAudioInterfaceFactory* factory) { _audioFactory = factory; }
    TheoraAudioInterfaceFactory* getAudioInterfaceFactory() const { return _audioFactory; }

    // For each clip whose timer is not paused: advances its timer by timeStep, wraps
    // it when it auto-restarts at the end of its stream, and hands its decoded sound
    // to its audio interface.
    void update(float timeStep);
    // The same for one clip of this manager alone, for users that drive each clip
    // from its own update (several clips then each advance once per step).
    void update(TheoraVideoClip* clip, float timeStep);

    void logMessage(const std::string& text);

private:
    friend class TheoraVideoClip;

    void startWorkers();
    void workerLoop();
    // Work lock held: the clip a worker should decode next, or null.
    TheoraVideoClip* pickClip();
    // Tells the workers (and whoever waits for one) that something changed.
    void notifyWork();

    LogFunction _log;
    int _workerCount;
    TheoraAudioInterfaceFactory* _audioFactory = nullptr;
    // Changed on the user's thread under the work lock; read by workers under it.
    std::vector<TheoraVideoClip*> _clips;
    std::vector<std::thread> _workers;
    std::mutex _workLock;
    std::condition_variable _workChanged;
    bool _stopping = false;
};

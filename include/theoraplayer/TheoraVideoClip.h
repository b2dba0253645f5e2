// One video being decoded: an Ogg file with a Theora picture stream and, optionally,
// a Vorbis sound track, decoded ahead into a queue of frames by the video manager's
// worker and shown by a timer.
//
// Clips are made and destroyed by the video manager (TheoraVideoManager.h). Every
// operation here runs on the thread that uses the manager; the worker only decodes.
// The frame queue has a fixed number of slots: the worker decodes into free slots in
// stream order, getNextFrame hands out the frame whose time has come, popFrame gives
// its slot back. The sound track is decoded at most kSoundLead seconds ahead of the
// timer, wherever the file stores it: the sound met on the way to a picture beyond
// that waits compressed, and the worker decodes it as the timer advances, after the
// last picture too. The frame-queue lock guards the queue and the decoded sound; the
// manager's work lock guards which worker holds the clip and where decoding stands.
// Depends on the data source, timer, audio interface and frame interfaces, libtheora,
// libvorbis and libogg (through the stream decoder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "theoraplayer/TheoraAudioInterface.h"
#include "theoraplayer/TheoraDataSource.h"
#include "theoraplayer/TheoraTimer.h"
#include "theoraplayer/TheoraVideoFrame.h"

class TheoraStreamDecoder;
class TheoraVideoManager;

class TheoraVideoClip {
public:
    // Seconds of sound decoded ahead of the timer at most (one more Vorbis packet may
    // pass it). A playing sample queues up to four one-second buffers, which this
    // keeps filled; more would only hold memory.
    static constexpr double kSoundLead = 4.0;
    // Bytes the frames decoded ahead may hold between them: eight 1920 x 1088
    // frames fit, larger pictures get fewer slots, and a picture one frame of which
    // does not fit (beyond 4096 x 4096) is refused: with the decoder's reference
    // frames, the frame shown and its texture, it would take a gigabyte to play.
    static constexpr size_t kFrameQueueBytes = size_t(64) << 20;

    TheoraVideoClip(const TheoraVideoClip&) = delete;
    TheoraVideoClip& operator=(const TheoraVideoClip&) = delete;

    // The clock the clip shows its frames by; null goes back to the clip's own timer.
    // The clip does not own a timer set here.
    void setTimer(TheoraTimer* timer);
    TheoraTimer* getTimer() const { return _timer; }

    // At the end of its stream an auto-restarting clip starts again from the
    // beginning, and its timer wraps back by the stream's length.
    void setAutoRestart(bool autoRestart) { _autoRestart = autoRestart; }
    bool getAutoRestart() const { return _autoRestart; }

    // Forwarded to the timer.
    void pause();
    void play();
    bool isPaused();

    // The frame whose time has come, dropping late frames while a later one is due
    // and decoded; null when no decoded frame is due. The same frame comes back until
    // it is popped.
    TheoraVideoFrame* getNextFrame();
    // Gives the first queued frame's slot back to the decoder.
    void popFrame();
    // The stream has ended and no decoded frame is left; never for an
    // auto-restarting clip.
    bool isDone();

    // The interface made for the clip's sound track, or null.
    TheoraAudioInterface* getAudioInterface() const { return _audioInterface.get(); }

    // Starts again from the beginning: decoding restarts at the start of the data,
    // queued frames and undelivered sound are dropped, the timer is sought to 0.
    // Waits while the worker is decoding the clip.
    void restart();

    // Frames decoded ahead: the number of slots of the frame queue.
    int getPrecachedFrames() const { return static_cast<int>(_frames.size()); }

    // Size of the picture (the stream's picture region) and of its frames.
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getStride() const { return _width; }

private:
    friend class TheoraVideoManager;

    // What a worker's decoding step is to do, decided under the work lock.
    struct StepPlan {
        int64_t passStart = -1;   // a pass to begin from the start of the data, or -1
        bool picture = false;     // the next picture into a free slot, if there is one
        double soundUntil = 0.0;  // sound of the decoded pass up to this time
    };
    // What a worker's decoding step found.
    struct StepResult {
        bool decodedFrame = false;
        bool streamEnded = false;
        bool soundQueued = false;  // sound waits to be decoded
        double soundTime = 0.0;    // seconds of sound of the pass decoded so far
    };

    // Reads the headers (throws TheoraException), refuses a picture wider or taller
    // than largestSide, and asks the factory, when there is one and the file has a
    // sound track, for the audio interface.
    TheoraVideoClip(TheoraVideoManager& manager, std::unique_ptr<TheoraDataSource> source,
                    int precachedFrames, int largestSide,
                    TheoraAudioInterfaceFactory* audioFactory);
    ~TheoraVideoClip();

    // Inside the manager's update: advances the timer, wraps an auto-restarting clip,
    // tells the worker the timer's time, hands decoded sound to the audio interface.
    void update(float timeStep);
    void wrapAtEnd();
    void publishClock();
    void deliverSound();

    // Work lock held: whether a worker should decode the clip now, and how many frames
    // it has ready (fewer go first).
    bool wantsDecoding(size_t& readyFrames);
    // Work lock held: the time of the decoded pass up to which sound may be decoded,
    // and whether sound up to it waits.
    double soundUntil() const;
    bool wantsSound() const;
    // Work lock held, by the worker that takes the clip: begins a pending pass and
    // says what the step does.
    StepPlan planStep();
    // Worker, without the work lock: decodes the next frame into a free slot, or with
    // none free (or the pictures ended) the sound that is due.
    StepResult decodeStep(const StepPlan& plan);
    void decodePicture(TheoraVideoFrame* slot, double soundUntil, std::vector<float>& sound,
                       StepResult& result);
    // Work lock held, after the step.
    void finishStep(const StepResult& result);

    bool isDue(const TheoraVideoFrame& frame, float now) const;

    TheoraVideoManager& _manager;
    std::unique_ptr<TheoraDataSource> _source;
    std::unique_ptr<TheoraStreamDecoder> _decoder;
    int _width = 0;
    int _height = 0;

    // Thread that uses the manager only.
    TheoraTimer _ownTimer;
    TheoraTimer* _timer = &_ownTimer;
    bool _autoRestart = false;
    std::unique_ptr<TheoraAudioInterface> _audioInterface;
    // The pass whose frames the timer's time refers to.
    int64_t _displayPass = 0;

    // Work lock.
    bool _busy = false;  // a worker is decoding the clip
    bool _held = false;  // restart is waiting for the worker to let go
    bool _streamEnded = false;
    int64_t _passStart = -1;  // a pass to begin from the start of the data, or -1
    int64_t _pass = 0;        // the pass being decoded
    bool _passHadFrames = false;
    float _duration = 0.0f;  // the stream's length, once a pass with frames has ended
    bool _soundQueued = false;  // the decoded pass has sound waiting to be decoded
    double _soundTime = 0.0;    // seconds of sound of the decoded pass decoded so far
    // The timer as of the last update: its pass and its time within that pass.
    int64_t _clockPass = 0;
    double _clockTime = 0.0;

    // Worker, while it holds the clip.
    int64_t _decodedPass = 0;
    float _passEndTime = 0.0f;

    // Frame-queue lock.
    std::mutex _queueLock;
    std::vector<std::unique_ptr<TheoraVideoFrame>> _frames;
    std::deque<TheoraVideoFrame*> _ready;
    std::vector<TheoraVideoFrame*> _free;
    std::vector<float> _sound;
};

// MMPlayer: one video being played for a video widget. It feeds the player kit's
// clip from the virtual file system, plays the clip's sound track through the
// engine's sound system (OpenALAudioInterface, also the clip's clock) and copies
// each frame that falls due into its texture.
//
// All players share one video manager, made by the first player to open and held
// by a process-wide reference (SharedManager) and by every player; the player that
// closes while only that reference is left destroys it, and its decoding worker ends.
// A player that asks for vertical sync while the device has it off switches it on
// for its lifetime. A new player starts paused. Opening fails with an exception (the
// file system's "File not found: ", the kit's TheoraException, also for a picture
// larger than the device's largest texture) after undoing what it did: vertical sync
// and the manager share are given back.
//
// Main thread only: update, drawing and messages of the widget; the kit decodes on
// its worker. Depends on the player kit, the sound track bridge, the file data
// source, textures, the render device and the log.
#pragma once

#include <memory>
#include <string>

#include "Render/Texture.h"

class TheoraVideoClip;
class TheoraVideoManager;
class OpenALAudioInterface;

class MMPlayer {
public:
    MMPlayer(const std::string& path, bool loop, bool vsync, bool preload);
    // Closes.
    ~MMPlayer();

    MMPlayer(const MMPlayer&) = delete;
    MMPlayer& operator=(const MMPlayer&) = delete;

    void SetPaused(bool paused);
    // Starts again from the beginning: decoding restarts at the start of the file,
    // decoded frames and queued sound are dropped, the clock goes back to 0.
    void Rewind();
    // Advances decoding and time, and uploads the frame that is due.
    void Update(float dt);
    // The stream is done and, with a sound track, the sound has played out; never
    // for a looping video.
    bool IsFinished() const;

    Render::Texture* GetTexture() const { return _texture.get(); }
    TheoraVideoClip* GetClip() const { return _clip; }
    const std::string& GetPath() const { return _path; }
    // This player switched vertical sync on and switches it off when it closes.
    bool SwitchedVSyncOn() const { return _vsyncSwitchedOn; }

    // The process-wide reference to the video manager: null until a player opens
    // and again after the last one closes.
    static std::shared_ptr<TheoraVideoManager>& SharedManager();

private:
    void Open();
    void Close();
    void SetDeviceVSync(int interval);
    // Gives the manager share back; destroys the manager when only the process-wide
    // reference is left.
    void DropManager();
    OpenALAudioInterface* SoundTrack() const;

    std::string _path;
    bool _loop;
    bool _vsyncSwitchedOn = false;
    std::shared_ptr<TheoraVideoManager> _manager;
    Render::Texture::HardPtr _texture;
    TheoraVideoClip* _clip = nullptr;
    bool _preload;
};

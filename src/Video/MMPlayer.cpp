// A video being played: opening and closing around the shared video manager and
// vertical sync, the frame copy into the texture, rewinding and the finish.
#include "Video/MMPlayer.h"

#include <cstring>
#include <exception>

#include "Core/Log.h"
#include "Render/ImageLoader.h"
#include "Render/RenderDeviceInterface.h"
#include "Video/FileDataSource.h"
#include "Video/OpenALAudioInterface.h"
#include "theoraplayer/TheoraVideoManager.h"

namespace {

// Frames decoded ahead of the one shown.
const int kPlayerPrecachedFrames = 8;

}  // namespace

std::shared_ptr<TheoraVideoManager>& MMPlayer::SharedManager() {
    static std::shared_ptr<TheoraVideoManager> manager;
    return manager;
}

MMPlayer::MMPlayer(const std::string& path, bool loop, bool vsync, bool preload)
    : _path(path), _loop(loop), _preload(preload) {
    _vsyncSwitchedOn = vsync && Render::device->GetVSync() == 0;
    try {
        Open();
    } catch (...) {
        Close();
        throw;
    }
}

MMPlayer::~MMPlayer() {
    Close();
}

void MMPlayer::SetDeviceVSync(int interval) {
    Render::device->SetVSync(interval);
    Render::device->SetBackBufferSize(Render::device->GetBackBufferWidth(),
                                      Render::device->GetBackBufferHeight());
}

void MMPlayer::Open() {
    if (_vsyncSwitchedOn) {
        SetDeviceVSync(1);
    }
    std::shared_ptr<TheoraVideoManager>& shared = SharedManager();
    if (!shared) {
        shared = std::make_shared<TheoraVideoManager>(
            1, [](const std::string& text) { WriteMessage(text); });
        shared->setAudioInterfaceFactory(new OpenALAudioInterfaceFactory);
    }
    _manager = shared;

    std::unique_ptr<TheoraDataSource> source(new FileDataSource(_path, _preload));
    // Frames go into one texture: a picture the device cannot hold is refused before
    // anything is decoded.
    _clip = _manager->createVideoClip(std::move(source), kPlayerPrecachedFrames,
                                      Render::ImageLoader::GetLargestSide());
    _clip->setAutoRestart(_loop);
    _clip->pause();

    _texture = new Render::Texture(_clip->getWidth(), _clip->getHeight(), 0);
    _texture->BeginUse(ResourceLoadMode::Sync);
}

void MMPlayer::Close() {
    if (_vsyncSwitchedOn) {
        SetDeviceVSync(0);
        _vsyncSwitchedOn = false;
    }
    if (_texture) {
        _texture->EndUse(ResourceLoadMode::Sync);
        _texture.reset();
    }
    if (_clip) {
        _manager->destroyVideoClip(_clip);
        _clip = nullptr;
    }
    DropManager();
}

void MMPlayer::DropManager() {
    if (!_manager) {
        return;
    }
    _manager.reset();
    std::shared_ptr<TheoraVideoManager>& shared = SharedManager();
    if (shared && shared.use_count() == 1) {
        delete shared->getAudioInterfaceFactory();
        shared->setAudioInterfaceFactory(nullptr);
        shared.reset();
    }
}

OpenALAudioInterface* MMPlayer::SoundTrack() const {
    return _clip ? dynamic_cast<OpenALAudioInterface*>(_clip->getAudioInterface()) : nullptr;
}

void MMPlayer::SetPaused(bool paused) {
    if (!_clip) {
        return;
    }
    if (paused) {
        _clip->pause();
    } else {
        _clip->play();
    }
}

void MMPlayer::Rewind() {
    if (!_clip) {
        return;
    }
    _clip->restart();
    if (OpenALAudioInterface* sound = SoundTrack()) {
        // The sound of the old pass that the sample has not taken yet goes with the
        // frames the restart dropped.
        sound->DropQueuedSound();
        sound->SetSoundEnded(false);
    }
}

void MMPlayer::Update(float dt) {
    if (!_clip) {
        return;
    }
    _manager->update(_clip, dt);
    if (OpenALAudioInterface* sound = SoundTrack()) {
        // Every decoded sound has been handed over once the clip is done.
        if (_clip->isDone()) {
            sound->SetSoundEnded(true);
        }
    }

    TheoraVideoFrame* frame = _clip->getNextFrame();
    if (!frame) {
        return;
    }
    Render::Image& image = _texture->image;
    const int width = image.width;
    const int height = image.height;
    if (frame->getWidth() == width && frame->getHeight() == height && frame->getBuffer()) {
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        const size_t strideBytes = static_cast<size_t>(frame->getStride()) * 4;
        image.data = Render::Image::Allocate(rowBytes * height);
        const unsigned char* pixels = frame->getBuffer();
        // Frames come top row first, images keep their bottom row first.
        for (int row = 0; row < height; ++row) {
            std::memcpy(image.data.get() + static_cast<size_t>(height - 1 - row) * rowBytes,
                        pixels + static_cast<size_t>(row) * strideBytes, rowBytes);
        }
        _texture->Reload(ResourceLoadMode::Sync);
        image.ReleaseData();
    }
    _clip->popFrame();
}

bool MMPlayer::IsFinished() const {
    if (!_clip) {
        return true;
    }
    if (!_clip->isDone()) {
        return false;
    }
    OpenALAudioInterface* sound = SoundTrack();
    return !sound || sound->IsSoundFinished();
}

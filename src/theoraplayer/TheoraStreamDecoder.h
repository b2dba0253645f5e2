// Demultiplexes an Ogg file into its first Theora and first Vorbis streams (others are
// skipped) and decodes them: pictures as Y'CbCr planes with their frame numbers, sound
// as interleaved floats.
//
// The constructor reads the headers of both streams. Damaged data after the headers
// never stops decoding: a packet that fails to decode is skipped, a damaged page is
// skipped by the Ogg layer, data that ends early ends the stream. Used by one thread at
// a time. Depends on libogg, libtheora's decoder and libvorbis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include "theoraplayer/TheoraDataSource.h"

class TheoraStreamDecoder {
public:
    // Largest picture accepted, in pixels on a side.
    static const int kMaxSide = 8192;

    // Reads the headers from the source's current position. Throws TheoraException:
    // "invalid theora stream" when no Theora stream begins in the data,
    // "Error parsing Theora stream headers." when its headers are damaged, incomplete
    // or describe a picture that cannot be played. A damaged Vorbis track is dropped,
    // with a note in warnings().
    explicit TheoraStreamDecoder(TheoraDataSource& source);
    ~TheoraStreamDecoder();

    TheoraStreamDecoder(const TheoraStreamDecoder&) = delete;
    TheoraStreamDecoder& operator=(const TheoraStreamDecoder&) = delete;

    const th_info& info() const { return _info; }
    // Start time of a frame number, in seconds.
    double frameTime(int64_t frame) const;

    bool hasSound() const { return _hasVorbis; }
    int soundChannels() const { return _hasVorbis ? _vorbisInfo.channels : 0; }
    int soundRate() const { return _hasVorbis ? static_cast<int>(_vorbisInfo.rate) : 0; }
    // Whether decodePicture decodes the sound track too (off: its packets are dropped).
    void setDecodeSound(bool decode) { _decodeSound = decode; }
    // What went wrong with the sound track while the headers were read.
    const std::vector<std::string>& warnings() const { return _warnings; }

    // Decodes up to the next picture: its planes (valid until the next call) and its
    // frame number. Sound on the way is decoded while the sound decoded so far ends
    // before soundUntil (seconds from the start of the track) and appended to sound;
    // the rest stays queued, compressed, for decodeSound. False at the end of the data.
    bool decodePicture(th_ycbcr_buffer picture, int64_t& frame, std::vector<float>& sound,
                       double soundUntil);
    // Decodes queued sound in the same way, without reading further into the data.
    void decodeSound(std::vector<float>& sound, double soundUntil);
    // Sound packets read from the data and not decoded yet (none while the sound track
    // is not decoded).
    bool hasQueuedSound();
    // Seconds of sound decoded since the start of the track.
    double soundTime() const;

    // Goes back to the start of the data: the next picture is the stream's first.
    void rewind();

private:
    void readHeaders();
    void checkPicture() const;
    // The next page of the data; false at its end.
    bool nextPage(ogg_page& page);
    // Hands a page to the stream it belongs to.
    void routePage(ogg_page& page);
    void beginStream(ogg_page& page);
    void startDecoders();
    // Forgets the Vorbis track; why goes to warnings() when not empty.
    void dropVorbis(const std::string& why);
    void release();

    TheoraDataSource& _source;
    ogg_sync_state _sync;

    bool _hasTheora = false;
    ogg_stream_state _theoraStream;
    th_info _info;
    th_comment _comment;
    th_setup_info* _setup = nullptr;
    th_dec_ctx* _decoder = nullptr;
    int64_t _lastFrame = -1;

    bool _hasVorbis = false;
    bool _decodeSound = true;
    ogg_stream_state _vorbisStream;
    vorbis_info _vorbisInfo;
    vorbis_comment _vorbisComment;
    bool _vorbisStarted = false;
    vorbis_dsp_state _vorbisDsp;
    vorbis_block _vorbisBlock;
    int64_t _soundFrames = 0;

    std::vector<std::string> _warnings;
};

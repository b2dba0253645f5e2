/*
 * The constructor reads the headers, checks the picture and starts the codecs, and frees
 * everything through release if any step throws. Pages come from the data source through one Ogg
 * sync state and are routed by serial number to the kept Theora or Vorbis stream; other streams'
 * pages are dropped. decodePicture pulls Theora packets and reads pages on demand, and before each
 * packet it drains Vorbis packets up to a time limit, so sound is decoded in data order alongside
 * the pictures. rewind resets the sync, both streams and the codecs so the same path starts again
 * from byte zero.
 */
#include "TheoraStreamDecoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "theoraplayer/TheoraException.h"

namespace {

// Bytes asked of the data source at a time.
const int kReadSize = 4096;

const char kHeaderError[] = "Error parsing Theora stream headers.";
const char kNoTheora[] = "invalid theora stream";

// A Theora identification header is packet type 0x80 followed by the six bytes "theora"; a packet
// shorter than seven bytes is never one.
bool IsTheoraIdHeader(const ogg_packet& packet) {
    return packet.bytes >= 7 && packet.packet[0] == 0x80 &&
           std::memcmp(packet.packet + 1, "theora", 6) == 0;
}

}  // namespace

// The init calls come before the try so that release finds initialised structures to clear,
// whichever step throws.
TheoraStreamDecoder::TheoraStreamDecoder(TheoraDataSource& source) : _source(source) {
    ogg_sync_init(&_sync);
    th_info_init(&_info);
    th_comment_init(&_comment);
    vorbis_info_init(&_vorbisInfo);
    vorbis_comment_init(&_vorbisComment);
    // The order is needed: checkPicture reads the _info that readHeaders filled, and the decoder
    // allocation uses the setup data the headers produced.
    try {
        readHeaders();
        checkPicture();
        startDecoders();
    } catch (...) {
        // A constructor that throws runs no destructor, so release is called here and the
        // exception is then rethrown.
        release();
        throw;
    }
}

TheoraStreamDecoder::~TheoraStreamDecoder() {
    release();
}

// An empty reason keeps dropVorbis from adding a warning; pointers are nulled and flags cleared as
// each part is freed.
void TheoraStreamDecoder::release() {
    dropVorbis(std::string());
    vorbis_comment_clear(&_vorbisComment);
    vorbis_info_clear(&_vorbisInfo);
    if (_decoder) {
        th_decode_free(_decoder);
        _decoder = nullptr;
    }
    if (_setup) {
        th_setup_free(_setup);
        _setup = nullptr;
    }
    th_comment_clear(&_comment);
    th_info_clear(&_info);
    if (_hasTheora) {
        ogg_stream_clear(&_theoraStream);
        _hasTheora = false;
    }
    ogg_sync_clear(&_sync);
}

// Beginning-of-stream pages come first and decide which streams are kept. Pages are then fed until
// three Theora headers and, with a sound track, three Vorbis headers have parsed; Theora failures
// throw, while Vorbis failures only drop the track.
void TheoraStreamDecoder::readHeaders() {
    // Every stream begins with a page of its own, and all of these come before any
    // other page.
    ogg_page page;
    bool more = nextPage(page);
    while (more && ogg_page_bos(&page)) {
        beginStream(page);
        more = nextPage(page);
    }
    if (!_hasTheora) {
        throw TheoraException(kNoTheora);
    }
    // The first page after the beginning pages already carries stream data and would be lost if it
    // were not routed here.
    if (more) {
        routePage(page);
    }

    // Three header packets per stream, the Theora ones first in their stream.
    int theoraHeaders = 0;
    int vorbisHeaders = 0;
    for (;;) {
        ogg_packet packet;
        while (theoraHeaders < 3) {
            // The packet is peeked first and only consumed once the header parser accepts it; zero
            // means the stream needs another page.
            const int got = ogg_stream_packetpeek(&_theoraStream, &packet);
            if (got == 0) {
                break;
            }
            // th_decode_headerin returns zero for a video data packet, so a data packet before the
            // third header counts as a header error.
            if (got < 0 || th_decode_headerin(&_info, &_comment, &_setup, &packet) <= 0) {
                throw TheoraException(kHeaderError);
            }
            ogg_stream_packetout(&_theoraStream, &packet);
            ++theoraHeaders;
        }
        while (_hasVorbis && vorbisHeaders < 3) {
            const int got = ogg_stream_packetpeek(&_vorbisStream, &packet);
            if (got == 0) {
                break;
            }
            if (got < 0 || vorbis_synthesis_headerin(&_vorbisInfo, &_vorbisComment, &packet) != 0) {
                dropVorbis("The Vorbis headers do not parse; the video plays without sound.");
                break;
            }
            ogg_stream_packetout(&_vorbisStream, &packet);
            ++vorbisHeaders;
        }
        // Without a sound track this returns as soon as the third Theora header has parsed; with
        // one it waits for both counts to reach three.
        if (theoraHeaders == 3 && (!_hasVorbis || vorbisHeaders == 3)) {
            return;
        }
        if (!nextPage(page)) {
            if (theoraHeaders < 3) {
                throw TheoraException(kHeaderError);
            }
            dropVorbis("The Vorbis headers are incomplete; the video plays without sound.");
            return;
        }
        routePage(page);
    }
}

// Each beginning page gets a temporary stream state. If its first packet opens a Theora or Vorbis
// stream of a kind not yet kept, the state is struct-copied into the member and must not be
// cleared here; any other stream, including a second Theora or Vorbis one, is cleared and ignored.
void TheoraStreamDecoder::beginStream(ogg_page& page) {
    ogg_stream_state stream;
    ogg_stream_init(&stream, ogg_page_serialno(&page));
    ogg_packet packet;
    if (ogg_stream_pagein(&stream, &page) == 0 && ogg_stream_packetpeek(&stream, &packet) == 1) {
        if (!_hasTheora && IsTheoraIdHeader(packet)) {
            _theoraStream = stream;
            _hasTheora = true;
            return;
        }
        if (!_hasVorbis && vorbis_synthesis_idheader(&packet) == 1) {
            _vorbisStream = stream;
            _hasVorbis = true;
            return;
        }
    }
    ogg_stream_clear(&stream);
}

// The offsets are compared against a difference only after the sizes are checked, so the unsigned
// subtraction cannot wrap: a 640-wide frame with a 630-wide picture allows pic_x up to 10.
void TheoraStreamDecoder::checkPicture() const {
    const th_info& i = _info;
    const bool frameOk = i.frame_width > 0 && i.frame_height > 0 &&
                         i.frame_width <= static_cast<ogg_uint32_t>(kMaxSide) &&
                         i.frame_height <= static_cast<ogg_uint32_t>(kMaxSide);
    const bool pictureOk = i.pic_width > 0 && i.pic_height > 0 && i.pic_width <= i.frame_width &&
                           i.pic_height <= i.frame_height &&
                           i.pic_x <= i.frame_width - i.pic_width &&
                           i.pic_y <= i.frame_height - i.pic_height;
    const bool formatOk =
        i.pixel_fmt == TH_PF_420 || i.pixel_fmt == TH_PF_422 || i.pixel_fmt == TH_PF_444;
    // Frames are timed by the frame rate.
    const bool rateOk = i.fps_numerator > 0 && i.fps_denominator > 0;
    if (!frameOk || !pictureOk || !formatOk || !rateOk) {
        throw TheoraException(kHeaderError);
    }
}

// A missing Theora decoder is fatal, while a Vorbis decoder that cannot start only drops the
// sound; _vorbisStarted records that the dsp and block states need clearing.
void TheoraStreamDecoder::startDecoders() {
    _decoder = th_decode_alloc(&_info, _setup);
    if (!_decoder) {
        throw TheoraException(kHeaderError);
    }
    if (_hasVorbis) {
        if (vorbis_synthesis_init(&_vorbisDsp, &_vorbisInfo) != 0) {
            dropVorbis("The Vorbis decoder cannot start; the video plays without sound.");
            return;
        }
        vorbis_block_init(&_vorbisDsp, &_vorbisBlock);
        _vorbisStarted = true;
    }
}

// A second call, once the track is gone, does nothing.
void TheoraStreamDecoder::dropVorbis(const std::string& why) {
    if (!_hasVorbis) {
        return;
    }
    if (_vorbisStarted) {
        vorbis_block_clear(&_vorbisBlock);
        vorbis_dsp_clear(&_vorbisDsp);
        _vorbisStarted = false;
    }
    ogg_stream_clear(&_vorbisStream);
    _hasVorbis = false;
    if (!why.empty()) {
        _warnings.push_back(why);
    }
}

// Example: at 30000/1001 frames per second, frame 30 starts at 30 * 1001 / 30000 = 1.001 seconds;
// checkPicture guarantees a nonzero numerator.
double TheoraStreamDecoder::frameTime(int64_t frame) const {
    return static_cast<double>(frame) * _info.fps_denominator / _info.fps_numerator;
}

// A page is taken from the buffered bytes if one is complete, otherwise up to kReadSize more bytes
// are read; a failed buffer or a read of zero or fewer bytes ends the data.
bool TheoraStreamDecoder::nextPage(ogg_page& page) {
    for (;;) {
        const int got = ogg_sync_pageout(&_sync, &page);
        if (got > 0) {
            return true;
        }
        if (got < 0) {
            continue;  // bytes that were no page (or a damaged one) were skipped
        }
        char* buffer = ogg_sync_buffer(&_sync, kReadSize);
        if (!buffer) {
            return false;
        }
        const int read = _source.read(buffer, kReadSize);
        if (read <= 0) {
            return false;
        }
        ogg_sync_wrote(&_sync, std::min(read, kReadSize));
    }
}

void TheoraStreamDecoder::routePage(ogg_page& page) {
    const int serial = ogg_page_serialno(&page);
    if (_hasTheora && serial == _theoraStream.serialno) {
        ogg_stream_pagein(&_theoraStream, &page);
    } else if (_hasVorbis && serial == _vorbisStream.serialno) {
        ogg_stream_pagein(&_vorbisStream, &page);
    }
}

// With no decoder this reports the end of the data at once.
bool TheoraStreamDecoder::decodePicture(th_ycbcr_buffer picture, int64_t& frame,
                                        std::vector<float>& sound, double soundUntil) {
    if (!_decoder) {
        return false;
    }
    for (;;) {
        // Sound is drained before every Theora packet, so sound pages read while looking for a
        // picture are decoded up to soundUntil as they arrive.
        decodeSound(sound, soundUntil);
        ogg_packet packet;
        const int got = ogg_stream_packetout(&_theoraStream, &packet);
        if (got < 0) {
            continue;  // a gap where pages were lost
        }
        if (got == 0) {
            ogg_page page;
            if (!nextPage(page)) {
                decodeSound(sound, soundUntil);
                return false;
            }
            routePage(page);
            continue;
        }
        // The header packets pass by again after a rewind.
        if (packet.bytes > 0 && (packet.packet[0] & 0x80) != 0) {
            continue;
        }
        ogg_int64_t granule = -1;
        const int result = th_decode_packetin(_decoder, &packet, &granule);
        // TH_DUPFRAME still yields a picture, the previous one repeated, and it gets its own frame
        // number.
        if (result != 0 && result != TH_DUPFRAME) {
            continue;  // a damaged packet is skipped
        }
        if (th_decode_ycbcr_out(_decoder, picture) != 0) {
            continue;
        }
        // A packet without a granule position takes the number after the previous picture: the
        // first one after start or rewind, with _lastFrame at -1, gets 0. The increment stops at
        // the int64 maximum.
        const int64_t number = granule >= 0 ? th_granule_frame(_decoder, granule) : -1;
        if (number >= 0) {
            frame = number;
        } else {
            frame = _lastFrame < std::numeric_limits<int64_t>::max() ? _lastFrame + 1 : _lastFrame;
        }
        _lastFrame = frame;
        return true;
    }
}

// Only packets already queued in the stream are decoded. Example: at 44100 Hz and soundUntil 0.5,
// decoding stops once 22050 frames exist, possibly a little beyond because each packet is decoded
// whole.
void TheoraStreamDecoder::decodeSound(std::vector<float>& sound, double soundUntil) {
    if (!_hasVorbis) {
        return;
    }
    for (;;) {
        // Sound past the limit waits in the stream, compressed: a track stored far
        // ahead of the pictures costs its file size, not its decoded length. Packets
        // of a track that is not decoded are dropped at once.
        if (_decodeSound && !(static_cast<double>(_soundFrames) < soundUntil * _vorbisInfo.rate)) {
            return;
        }
        ogg_packet packet;
        const int got = ogg_stream_packetout(&_vorbisStream, &packet);
        if (got == 0) {
            return;
        }
        // Header packets (after a rewind) and damaged packets do not synthesise.
        if (got < 0 || !_decodeSound || vorbis_synthesis(&_vorbisBlock, &packet) != 0 ||
            vorbis_synthesis_blockin(&_vorbisDsp, &_vorbisBlock) != 0) {
            continue;
        }
        float** pcm = nullptr;
        int frames;
        const int channels = _vorbisInfo.channels;
        // Samples come out per channel and are interleaved frame by frame after what sound already
        // holds.
        while ((frames = vorbis_synthesis_pcmout(&_vorbisDsp, &pcm)) > 0) {
            int64_t keep = frames;
            // The last page's granule position says where the sound really ends.
            if (packet.e_o_s && packet.granulepos >= 0) {
                keep =
                    std::max<int64_t>(0, std::min<int64_t>(keep, packet.granulepos - _soundFrames));
            }
            const size_t start = sound.size();
            sound.resize(start + static_cast<size_t>(keep) * channels);
            float* out = sound.data() + start;
            for (int64_t f = 0; f < keep; ++f) {
                for (int c = 0; c < channels; ++c) {
                    *out++ = pcm[c][f];
                }
            }
            _soundFrames += keep;
            vorbis_synthesis_read(&_vorbisDsp, frames);
        }
    }
}

bool TheoraStreamDecoder::hasQueuedSound() {
    return _hasVorbis && _decodeSound && ogg_stream_packetpeek(&_vorbisStream, nullptr) != 0;
}

// Example: 88200 frames decoded at 44100 Hz give 2.0 seconds.
double TheoraStreamDecoder::soundTime() const {
    return _hasVorbis ? static_cast<double>(_soundFrames) / _vorbisInfo.rate : 0.0;
}

// Headers and _info stay as parsed; the header packets met again from byte zero are skipped by the
// 0x80 check in decodePicture and by failed synthesis in decodeSound.
void TheoraStreamDecoder::rewind() {
    _source.seek(0);
    ogg_sync_reset(&_sync);
    ogg_stream_reset(&_theoraStream);
    // A new decoder numbers frames from the start again.
    th_decode_free(_decoder);
    _decoder = th_decode_alloc(&_info, _setup);
    _lastFrame = -1;
    // _soundFrames restarts at zero so end trimming and soundTime count from the start of the
    // track again.
    if (_hasVorbis) {
        ogg_stream_reset(&_vorbisStream);
        vorbis_synthesis_restart(&_vorbisDsp);
        _soundFrames = 0;
    }
}

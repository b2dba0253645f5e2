// Decoding and converting a 640 x 480 Ogg Theora video through the video player kit
// (demultiplexing, decoding on its worker thread, conversion to RGBA, the frame queue)
// and, side by side, with libtheora's decoder and a minimal conversion loop on one
// thread. Both take every frame of the stream. Times are wall time, and CPU time is
// the whole process's, since the kit's work happens on its worker.
#include <benchmark/benchmark.h>

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "Support/MemoryDataSource.h"
#include "Support/VideoWriter.h"
#include "theoraplayer/TheoraVideoManager.h"

namespace {

const int kWidth = 640;
const int kHeight = 480;
const int kFrames = 30;

// Moving gradients with some grain, like camera footage.
const std::vector<uint8_t>& Fixture() {
    static const std::vector<uint8_t> video = [] {
        std::vector<testsupport::RgbPicture> pictures;
        uint32_t seed = 11;
        for (int n = 0; n < kFrames; ++n) {
            testsupport::RgbPicture p = testsupport::RgbPicture::Solid(kWidth, kHeight, {0, 0, 0});
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    uint8_t* px = &p.rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
                    px[0] = static_cast<uint8_t>((x + 4 * n) / 3 + (seed >> 29));
                    px[1] = static_cast<uint8_t>((y + 2 * n) / 2 + (seed >> 30));
                    px[2] = static_cast<uint8_t>((x + y) / 5 + n);
                }
            }
            pictures.push_back(std::move(p));
        }
        testsupport::VideoFormat format;
        format.frameWidth = kWidth;
        format.frameHeight = kHeight;
        format.fpsNumerator = 30;
        format.quality = 48;
        return testsupport::WriteVideo(format, pictures);
    }();
    return video;
}

void KitDecode(benchmark::State& state) {
    const std::vector<uint8_t>& video = Fixture();
    TheoraVideoManager manager(1);
    // One clip, played from its start in each pass, as a player shows a video.
    TheoraVideoClip* clip = manager.createVideoClip(
        std::unique_ptr<TheoraDataSource>(new testsupport::MemoryDataSource(video, "bench.ogv")));
    int64_t frames = 0;
    for (auto _ : state) {
        clip->restart();
        // Every frame is due at once: each is decoded and converted, and the latest
        // ready one is taken as soon as the queue has it.
        clip->getTimer()->seek(std::numeric_limits<float>::infinity());
        while (!clip->isDone()) {
            if (TheoraVideoFrame* frame = clip->getNextFrame()) {
                benchmark::DoNotOptimize(frame->getBuffer()[0]);
                clip->popFrame();
            } else {
                // A frame takes milliseconds to decode; polling less often keeps this
                // thread off the locks the worker needs.
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        }
        frames += kFrames;
    }
    manager.destroyVideoClip(clip);
    state.SetItemsProcessed(frames);
}
BENCHMARK(KitDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// Y'CbCr 4:2:0 to RGBA with the Rec. 601 integer formula, pixel by pixel.
void MinimalConvert(const th_ycbcr_buffer b, const th_info& info, uint8_t* out) {
    for (uint32_t y = 0; y < info.pic_height; ++y) {
        const uint32_t fy = y + info.pic_y;
        const uint8_t* ly = b[0].data + static_cast<ptrdiff_t>(fy) * b[0].stride;
        const uint8_t* lu = b[1].data + static_cast<ptrdiff_t>(fy >> 1) * b[1].stride;
        const uint8_t* lv = b[2].data + static_cast<ptrdiff_t>(fy >> 1) * b[2].stride;
        for (uint32_t x = 0; x < info.pic_width; ++x) {
            const uint32_t fx = x + info.pic_x;
            const int c = 298 * (ly[fx] - 16);
            const int d = lu[fx >> 1] - 128;
            const int e = lv[fx >> 1] - 128;
            out[0] = static_cast<uint8_t>(std::clamp((c + 409 * e + 128) >> 8, 0, 255));
            out[1] = static_cast<uint8_t>(std::clamp((c - 100 * d - 208 * e + 128) >> 8, 0, 255));
            out[2] = static_cast<uint8_t>(std::clamp((c + 516 * d + 128) >> 8, 0, 255));
            out[3] = 255;
            out += 4;
        }
    }
}

void LibtheoraDecode(benchmark::State& state) {
    const std::vector<uint8_t>& video = Fixture();
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    int64_t frames = 0;
    for (auto _ : state) {
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(video.size()));
        std::memcpy(buffer, video.data(), video.size());
        ogg_sync_wrote(&sync, static_cast<long>(video.size()));
        ogg_stream_state stream;
        bool streamStarted = false;
        th_info info;
        th_comment comment;
        th_setup_info* setup = nullptr;
        th_dec_ctx* decoder = nullptr;
        th_info_init(&info);
        th_comment_init(&comment);
        ogg_page page;
        ogg_packet packet;
        while (ogg_sync_pageout(&sync, &page) == 1) {
            if (!streamStarted) {
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                streamStarted = true;
            }
            ogg_stream_pagein(&stream, &page);
            while (ogg_stream_packetout(&stream, &packet) == 1) {
                if (!decoder) {
                    if (th_decode_headerin(&info, &comment, &setup, &packet) > 0) {
                        continue;
                    }
                    decoder = th_decode_alloc(&info, setup);
                }
                ogg_int64_t granule;
                if (th_decode_packetin(decoder, &packet, &granule) == 0) {
                    th_ycbcr_buffer picture;
                    th_decode_ycbcr_out(decoder, picture);
                    MinimalConvert(picture, info, rgba.data());
                    benchmark::DoNotOptimize(rgba[0]);
                    ++frames;
                }
            }
        }
        th_decode_free(decoder);
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
        ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(LibtheoraDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

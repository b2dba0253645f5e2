// Speed and quality of the PVRTC compressor, side by side, against a plain
// one-pass encoder and beside the decoding of what it made.
//
// Every compression row reports wall time ("Time"), the CPU time of all the
// process's threads ("CPU"), megapixels per wall second, the compressor's threads
// on the top level, the machine's cores and the cores this process may use, and
// the PSNR of colour (red, green and blue together) and of alpha of the decoded
// result. Each configuration runs once as a warm-up, which is discarded, then three
// times; the "_median" rows are the figures. The codec's message stream is null.
//
// Default run: every synthetic picture at 1024 x 1024 and the crop of the game's
// background (512 x 512), 4 and 2 bpp, effort 0 and 2, top level alone; on the
// background also effort 4 and the mip chain. The baseline encoder and
// PVRTCDecompress run on every picture at both rates. With PVRTC_BENCH_MATRIX=full
// in the environment: efforts 0 to 4, with and without the mip chain, at 1024 x
// 1024 and 2048 x 2048.
//
// The pictures and the baseline encoder are those of the codec's round-trip tests
// (tests/rivo/RoundTrip.h); the build gives the path of the committed background
// crop as PVRTC_BACKGROUND_CROP.
//
// The compressor's data is pinned: a compression whose configuration has a pinned
// hash (kPinnedData: the data as the compressor wrote it before it was made
// faster, for the default run, every effort of the shapes at 1024 x 1024 and of
// the background with and without the mip chain) and whose data differs reports
// an error instead of its figures; any other compression names its hash in its
// label. The codec's tests pin the same pictures' crops (PinnedOutputTest.cpp).
#include <benchmark/benchmark.h>
#include <sched.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "rivo/CodecMessages.h"
#include "rivo/PVRTC.h"
#include "rivo/threadsupport.h"
#include "RoundTrip.h"

namespace {

using roundtrip::Kind;
using roundtrip::Picture;

struct PinnedData {
    const char* name;  // the benchmark's name
    uint64_t hash;     // roundtrip::DataHash of the data
};

// clang-format off
const PinnedData kPinnedData[] = {
    {"compress/flat/1024/4bpp/effort:0/top", 0xF61A788AC10E2325ull},
    {"compress/flat/1024/4bpp/effort:2/top", 0xF61A788AC10E2325ull},
    {"compress/flat/1024/2bpp/effort:0/top", 0xD6682201311C2325ull},
    {"compress/flat/1024/2bpp/effort:2/top", 0xAC8ADACE74402325ull},
    {"compress/gradient/1024/4bpp/effort:0/top", 0x0F5A546FB1312525ull},
    {"compress/gradient/1024/4bpp/effort:2/top", 0x2882079AEE467C25ull},
    {"compress/gradient/1024/2bpp/effort:0/top", 0x1059C4CFD5785925ull},
    {"compress/gradient/1024/2bpp/effort:2/top", 0xE083818F7D1CDA25ull},
    {"compress/radial/1024/4bpp/effort:0/top", 0x7E83303447643815ull},
    {"compress/radial/1024/4bpp/effort:2/top", 0x1816020A56402CC8ull},
    {"compress/radial/1024/2bpp/effort:0/top", 0x16431EEC8998C9E7ull},
    {"compress/radial/1024/2bpp/effort:2/top", 0x915A8C9CB0DA96EBull},
    {"compress/shapes/1024/4bpp/effort:0/top", 0x98A4ACF0E65C0A4Cull},
    {"compress/shapes/1024/4bpp/effort:1/top", 0x64204EAF1F8957F2ull},
    {"compress/shapes/1024/4bpp/effort:2/top", 0x04CEE1417421D858ull},
    {"compress/shapes/1024/4bpp/effort:3/top", 0xDD73A07116D08D6Aull},
    {"compress/shapes/1024/4bpp/effort:4/top", 0x719FF8BD9E7349BFull},
    {"compress/shapes/1024/2bpp/effort:0/top", 0xC98650EB28E55091ull},
    {"compress/shapes/1024/2bpp/effort:1/top", 0x64E6F433DCC719E9ull},
    {"compress/shapes/1024/2bpp/effort:2/top", 0x709F87BC9439EE50ull},
    {"compress/shapes/1024/2bpp/effort:3/top", 0xFDEC051921940E75ull},
    {"compress/shapes/1024/2bpp/effort:4/top", 0x80A3525C209B87A5ull},
    {"compress/noise/1024/4bpp/effort:0/top", 0xBEFC560515AA649Eull},
    {"compress/noise/1024/4bpp/effort:2/top", 0xCC5E6960064C71EAull},
    {"compress/noise/1024/2bpp/effort:0/top", 0xAAD948DC884F74D8ull},
    {"compress/noise/1024/2bpp/effort:2/top", 0x2A47D734C92CE5FEull},
    {"compress/cutout/1024/4bpp/effort:0/top", 0xE79391756143E49Aull},
    {"compress/cutout/1024/4bpp/effort:2/top", 0x1A6D093800A6BF4Aull},
    {"compress/cutout/1024/2bpp/effort:0/top", 0xF944ABFEB6DF3CEEull},
    {"compress/cutout/1024/2bpp/effort:2/top", 0x47471D516886E632ull},
    {"compress/alpha_ramp/1024/4bpp/effort:0/top", 0x50257B1F86512D03ull},
    {"compress/alpha_ramp/1024/4bpp/effort:2/top", 0xC0AB4133B2705800ull},
    {"compress/alpha_ramp/1024/2bpp/effort:0/top", 0xE57A7B8980ACEBE7ull},
    {"compress/alpha_ramp/1024/2bpp/effort:2/top", 0xFB35853BAA67DBB3ull},
    {"compress/background/512/4bpp/effort:0/top", 0xC744F84B01A787D1ull},
    {"compress/background/512/4bpp/effort:0/mip_chain", 0xD735CB34669E52AFull},
    {"compress/background/512/4bpp/effort:1/top", 0xE936A0B57D8DE287ull},
    {"compress/background/512/4bpp/effort:1/mip_chain", 0x71B26D60304902E1ull},
    {"compress/background/512/4bpp/effort:2/top", 0x41D5D7950CFFE7D0ull},
    {"compress/background/512/4bpp/effort:2/mip_chain", 0x31641AC4E6762AD5ull},
    {"compress/background/512/4bpp/effort:3/top", 0x85D180D5A69F84A2ull},
    {"compress/background/512/4bpp/effort:3/mip_chain", 0xBD784D2EB3776B50ull},
    {"compress/background/512/4bpp/effort:4/top", 0xECF3EE06B822729Full},
    {"compress/background/512/4bpp/effort:4/mip_chain", 0xEBC669177C2B0FEDull},
    {"compress/background/512/2bpp/effort:0/top", 0xA934F09F0FA293A4ull},
    {"compress/background/512/2bpp/effort:0/mip_chain", 0xD33786785F53B338ull},
    {"compress/background/512/2bpp/effort:1/top", 0x91DC6912887A10DCull},
    {"compress/background/512/2bpp/effort:1/mip_chain", 0x4A77FE6D3AF5BAA6ull},
    {"compress/background/512/2bpp/effort:2/top", 0xB859699E30A2B261ull},
    {"compress/background/512/2bpp/effort:2/mip_chain", 0x5B418CDE3404D27Dull},
    {"compress/background/512/2bpp/effort:3/top", 0x6141F45129CA0187ull},
    {"compress/background/512/2bpp/effort:3/mip_chain", 0x986E2FC53606F542ull},
    {"compress/background/512/2bpp/effort:4/top", 0xDE170AE8A75CD433ull},
    {"compress/background/512/2bpp/effort:4/mip_chain", 0x5D784C2220F388B4ull},
};
// clang-format on

const PinnedData* FindPinnedData(const std::string& name) {
    for (const PinnedData& pin : kPinnedData) {
        if (name == pin.name) {
            return &pin;
        }
    }
    return nullptr;
}

std::string HashText(uint64_t hash) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(hash));
    return text;
}

const int kBackgroundSize = 512;

struct PictureId {
    bool background;
    Kind kind;
    int size;
};

// Pictures are made (or read) once and kept for the whole run.
const Picture* GetPicture(const PictureId& id) {
    static std::map<std::pair<int, int>, std::unique_ptr<Picture>> cache;
    const std::pair<int, int> key(id.background ? -1 : int(id.kind), id.size);
    auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second.get();
    }
    auto picture = std::make_unique<Picture>();
    if (id.background) {
        if (!roundtrip::LoadBackgroundCrop(PVRTC_BACKGROUND_CROP, id.size, picture.get())) {
            picture.reset();
        }
    } else {
        *picture = roundtrip::MakePicture(id.kind, id.size);
    }
    const Picture* result = picture.get();
    cache[key] = std::move(picture);
    return result;
}

int AllowedCpus() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

void ReportCommon(benchmark::State& state, const Picture& picture, int threads,
                  const roundtrip::Quality& quality) {
    state.counters["MP/s"] = benchmark::Counter(
        double(picture.width) * picture.height * double(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate);
    state.counters["threads"] = threads;
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    state.counters["cpus"] = AllowedCpus();
    state.counters["PSNR_rgb"] = quality.psnrColour;
    state.counters["PSNR_a"] = quality.psnrAlpha;
}

// Whether a configuration's warm-up has run; shared by its repetitions.
using WarmUpFlag = std::shared_ptr<bool>;

bool TakeWarmUp(const WarmUpFlag& flag) {
    const bool first = !*flag;
    *flag = true;
    return first;
}

struct CompressConfig {
    std::string name;  // the benchmark's
    PictureId picture;
    int bpp;
    int effort;
    bool mipChain;
    WarmUpFlag warmedUp;
};

void BM_Compress(benchmark::State& state, CompressConfig config) {
    SetMessageStream(nullptr);
    const Picture* picture = GetPicture(config.picture);
    if (picture == nullptr) {
        state.SkipWithError("the background crop cannot be read");
        return;
    }
    const std::vector<uint8_t> argb = roundtrip::AlphaFirst(*picture);
    const int mode = config.bpp == 4 ? 0 : 1;
    std::vector<uint8_t> data(
        size_t(PVRTCDataSize(picture->width, picture->height, config.mipChain, mode)));
    auto compress = [&] {
        return PVRTCCompress(argb.data(), data.data(), picture->width, picture->height,
                             config.mipChain ? 1 : 0, 0, config.bpp == 2, unsigned(config.effort));
    };

    // One warm-up run per configuration, before its first repetition.
    if (TakeWarmUp(config.warmedUp)) {
        if (compress() != 1) {
            state.SkipWithError("PVRTCCompress failed");
            return;
        }
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(compress());
        benchmark::ClobberMemory();
    }
    const uint64_t hash = roundtrip::DataHash(data);
    const PinnedData* pin = FindPinnedData(config.name);
    if (pin != nullptr && pin->hash != hash) {
        state.SkipWithError(
            ("data " + HashText(hash) + " differs from its pinned hash " + HashText(pin->hash))
                .c_str());
        return;
    }
    state.SetLabel(pin != nullptr ? "pinned data" : "data " + HashText(hash) + ", not pinned");
    const auto decoded = roundtrip::Decode(data, picture->width, picture->height, config.bpp);
    ReportCommon(state, *picture, CompressorWorkerCount(picture->height / 4),
                 roundtrip::Measure(*picture, decoded));
}

struct PlainConfig {
    PictureId picture;
    int bpp;
    WarmUpFlag warmedUp;
};

void BM_Baseline(benchmark::State& state, PlainConfig config) {
    const Picture* picture = GetPicture(config.picture);
    if (picture == nullptr) {
        state.SkipWithError("the background crop cannot be read");
        return;
    }
    if (TakeWarmUp(config.warmedUp)) {
        benchmark::DoNotOptimize(roundtrip::BaselineEncode(*picture, config.bpp));
    }
    std::vector<uint8_t> data;
    for (auto _ : state) {
        data = roundtrip::BaselineEncode(*picture, config.bpp);
        benchmark::ClobberMemory();
    }
    const auto decoded = roundtrip::Decode(data, picture->width, picture->height, config.bpp);
    ReportCommon(state, *picture, 1, roundtrip::Measure(*picture, decoded));
}

// PVRTCDecompress of the compressor's effort 0 result, compressed once for all
// repetitions.
void BM_Decompress(benchmark::State& state, PlainConfig config,
                   std::shared_ptr<std::vector<uint8_t>> data) {
    SetMessageStream(nullptr);
    const Picture* picture = GetPicture(config.picture);
    if (picture == nullptr) {
        state.SkipWithError("the background crop cannot be read");
        return;
    }
    if (data->empty()) {
        *data = roundtrip::Compress(*picture, config.bpp, 0);
        if (data->empty()) {
            state.SkipWithError("PVRTCCompress failed");
            return;
        }
    }
    const int mode = config.bpp == 4 ? 0 : 1;
    std::vector<uint8_t> rgba(size_t(picture->width) * picture->height * 4);
    auto decompress = [&] {
        return PVRTCDecompress(rgba.data(), data->data(), picture->width, picture->height, 0, mode);
    };
    if (TakeWarmUp(config.warmedUp)) {
        decompress();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(decompress());
        benchmark::ClobberMemory();
    }
    ReportCommon(state, *picture, 1, roundtrip::Measure(*picture, rgba));
}

std::string PictureName(const PictureId& id) {
    const std::string name = id.background ? "background" : roundtrip::KindName(id.kind);
    return name + "/" + std::to_string(id.size);
}

// Encoders run once per repetition; the decoder, quick, as often as the library
// finds it needs for a steady figure.
template <typename B>
B* Configure(B* benchmark, bool once = true) {
    if (once) {
        benchmark->Iterations(1);
    }
    return benchmark->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMillisecond);
}

void AddPicture(const PictureId& id, const std::vector<int>& efforts, bool withMipChain) {
    for (int bpp : {4, 2}) {
        const std::string rate = std::to_string(bpp) + "bpp";
        for (int effort : efforts) {
            for (bool mip : {false, true}) {
                if (mip && !withMipChain) {
                    continue;
                }
                const std::string name = "compress/" + PictureName(id) + "/" + rate +
                                         "/effort:" + std::to_string(effort) +
                                         (mip ? "/mip_chain" : "/top");
                Configure(benchmark::RegisterBenchmark(
                    name.c_str(), BM_Compress,
                    CompressConfig{name, id, bpp, effort, mip, std::make_shared<bool>(false)}));
            }
        }
        Configure(benchmark::RegisterBenchmark(
            ("baseline/" + PictureName(id) + "/" + rate).c_str(), BM_Baseline,
            PlainConfig{id, bpp, std::make_shared<bool>(false)}));
        Configure(benchmark::RegisterBenchmark(
                      ("decompress/" + PictureName(id) + "/" + rate).c_str(), BM_Decompress,
                      PlainConfig{id, bpp, std::make_shared<bool>(false)},
                      std::make_shared<std::vector<uint8_t>>()),
                  false);
    }
}

bool RegisterAll() {
    const char* matrix = std::getenv("PVRTC_BENCH_MATRIX");
    const bool full = matrix != nullptr && std::strcmp(matrix, "full") == 0;
    const PictureId background{true, Kind::Flat, kBackgroundSize};
    if (full) {
        const std::vector<int> efforts = {0, 1, 2, 3, 4};
        for (int size : {1024, 2048}) {
            for (Kind kind : roundtrip::AllKinds()) {
                AddPicture(PictureId{false, kind, size}, efforts, true);
            }
        }
        AddPicture(background, efforts, true);
    } else {
        for (Kind kind : roundtrip::AllKinds()) {
            AddPicture(PictureId{false, kind, 1024}, {0, 2}, false);
        }
        AddPicture(background, {0, 2, 4}, true);
    }
    return true;
}

const bool registered = RegisterAll();

}  // namespace

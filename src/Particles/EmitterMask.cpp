// Emitter mask: reading the library bytes, the cumulative weight table and the
// weighted random points.
#include "Particles/EmitterMask.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "File/FileMethods.h"
#include "IO/Stream.h"
#include "PixelType.h"
#include "Render/Image.h"
#include "Render/ImageLoader.h"
#include "Utils/Checks.h"
#include "Utils/Math.h"

namespace {

// Above this many pixels a mask with few lit pixels samples from a table of those
// pixels only.
constexpr int kSparsePixels = 5000;
constexpr uint32_t kSparseLit = 100;

uint32_t& MaskState() {
    static uint32_t state = math::RandomUInt(0, 4294967295u);
    return state;
}

// Makes sure the generator is seeded during static initialisation, at start-up.
const uint32_t kSeededAtStartUp = MaskState();

int32_t ReadInt32LE(const uint8_t* p) {
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

// state * 2^-32 kept to the 24 bits a float holds, so that it never rounds up to 1.
float Fraction(uint32_t state) {
    return static_cast<float>(state >> 8) * (1.0f / 16777216.0f);
}

}  // namespace

void EmitterMask::SeedRandom(uint32_t seed) {
    (void)kSeededAtStartUp;
    MaskState() = seed;
}

uint32_t EmitterMask::NextRandom() {
    uint32_t& state = MaskState();
    state = state * 19993u + 1u;
    return state;
}

EmitterMask::EmitterMask(const std::string& name, uint8_t alphaMin, uint8_t alphaMax, float scaleX,
                         float scaleY)
    : name_(name), alphaMin_(alphaMin), alphaMax_(alphaMax), scaleX_(scaleX), scaleY_(scaleY) {
    _loader = new EmitterMaskLoader;
}

int EmitterMask::GetMemoryInUse() const {
    const size_t bytes = sizeof(*this) + name_.capacity() + sourcePath_.capacity() +
                         points_.capacity() * sizeof(IPoint) + table_.capacity() * sizeof(uint64_t);
    return static_cast<int>(std::min<size_t>(bytes, INT_MAX));
}

void EmitterMask::SetSource(const std::string& path, int offset) {
    sourcePath_ = path;
    sourceOffset_ = offset;
}

bool EmitterMask::ReadData(std::vector<uint8_t>& bytes) {
    width_ = 0;
    height_ = 0;
    bytes.clear();
    if (sourcePath_.empty()) {
        return !name_.empty() && ReadImage(bytes);
    }
    IO::StreamPtr stream = File::OpenFile(sourcePath_, true, true);
    if (!stream) {
        return false;
    }
    stream->Seek(sourceOffset_, IO::SeekBegin);
    uint8_t header[8];
    const bool headerRead = stream->Read(header, sizeof(header)) == sizeof(header);
    Assert(headerRead);
    if (!headerRead) {
        return false;
    }
    const int32_t w = ReadInt32LE(header);
    const int32_t h = ReadInt32LE(header + 4);
    // The sizes are weighed against what the file holds before anything is
    // allocated: a hostile or cut file must not make us reserve gigabytes.
    const int32_t dataStart = stream->Tell();
    stream->Seek(0, IO::SeekEnd);
    const int64_t available = int64_t(stream->Tell()) - dataStart;
    stream->Seek(dataStart, IO::SeekBegin);
    const int64_t needed = int64_t(w) * int64_t(h);
    if (w < 0 || h < 0 || needed > available) {
        ReportError("Assersion failed", "read == luminance.size()", __FILE__, __LINE__);
        return false;
    }
    if (needed == 0) {
        return false;
    }
    bytes.resize(static_cast<size_t>(needed));
    const uint32_t read = stream->Read(bytes.data(), static_cast<uint32_t>(needed));
    Assert(read == bytes.size());
    if (read < bytes.size()) {
        std::fill(bytes.begin() + read, bytes.end(), uint8_t(0));
    }
    width_ = w;
    height_ = h;
    return true;
}

bool EmitterMask::ReadImage(std::vector<uint8_t>& bytes) {
    Render::Image image;
    Render::ImageLoader loader(&image, name_);
    if (!loader.LoadImage()) {
        return false;
    }
    image.Convert(EnginePixelType::Alpha);
    // A layout that cannot become one byte a pixel (compressed data) gives no mask.
    if (image.pixelType != EnginePixelType::Alpha || image.components != 1 || !image.data) {
        return false;
    }
    bytes.assign(image.data.get(), image.data.get() + image.PixelBytes());
    for (uint8_t& b : bytes) {
        if (b < alphaMin_ || b > alphaMax_) {
            b = 0;
        }
    }
    width_ = image.width;
    height_ = image.height;
    return true;
}

void EmitterMask::BuildTable(const std::vector<uint8_t>& bytes) {
    table_.clear();
    totalWeight_ = 0;
    const int64_t n = int64_t(width_) * height_;
    if (n == 0 || bytes.size() < size_t(n)) {
        Halt("Invalid data");
        return;
    }
    table_.resize(size_t(n) + 1);
    table_[0] = 0;
    sparse_ = n > kSparsePixels;
    std::vector<uint64_t> litTable;
    uint32_t lit = 0;
    if (sparse_) {
        litTable.assign(kSparseLit + 1, 0);
        points_.clear();
    }
    for (int64_t k = 0; k < n; ++k) {
        const uint32_t w = bytes[size_t(k)];
        table_[size_t(k) + 1] = table_[size_t(k)] + w;
        totalWeight_ += w;
        if (sparse_ && w != 0) {
            ++lit;
            if (lit > kSparseLit) {
                sparse_ = false;
            } else {
                litTable[lit] = litTable[lit - 1] + w;
                points_.push_back(
                    IPoint(int(k % width_) - width_ / 2, int(k / width_) - height_ / 2));
            }
        }
    }
    if (sparse_) {
        litTable.resize(lit + 1);
        table_.swap(litTable);
    } else {
        points_.clear();
    }
}

void EmitterMask::LoadData() {
    std::vector<uint8_t> bytes;
    ReadData(bytes);
    BuildTable(bytes);
}

void EmitterMask::UnloadData() {
    std::vector<uint64_t>().swap(table_);
    totalWeight_ = 0;
    width_ = 0;
    height_ = 0;
}

FPoint EmitterMask::RandomPoint(float scale) {
    // A mask without weight has no point to choose: its middle is the sound answer.
    if (totalWeight_ == 0 || table_.size() < 2) {
        return FPoint(0.0f, 0.0f);
    }
    // One step draws from a total that fits 32 bits; a larger total takes a 64-bit
    // number from two steps, so that every pixel can be reached.
    uint64_t r = NextRandom();
    if (totalWeight_ > UINT32_MAX) {
        r = (r << 32) | NextRandom();
    }
    r %= totalWeight_;
    const size_t i = std::upper_bound(table_.begin(), table_.end(), r) - table_.begin();
    const float fx = Fraction(NextRandom());
    const float fy = Fraction(NextRandom());
    const size_t entry = i - 1;
    if (sparse_) {
        const IPoint& p = points_[entry];
        return FPoint((p.x + fx) * scaleX_ * scale, (p.y + fy) * scaleY_ * scale);
    }
    const int k = static_cast<int>(entry);
    return FPoint((k % width_ - width_ / 2 + fx) * scaleX_ * scale,
                  (k / width_ - height_ / 2 + fy) * scaleY_ * scale);
}

namespace {

EmitterMask* AsMask(Resource* resource) {
    EmitterMask* emitterMask = dynamic_cast<EmitterMask*>(resource);
    Assert(emitterMask != NULL);
    return emitterMask;
}

}  // namespace

void EmitterMaskLoader::LoadData(Resource* resource) {
    if (EmitterMask* mask = AsMask(resource)) {
        mask->LoadData();
    }
}

void EmitterMaskLoader::FinishLoad(Resource*) {}

void EmitterMaskLoader::UnloadData(Resource* resource) {
    if (EmitterMask* mask = AsMask(resource)) {
        mask->UnloadData();
    }
}

// Byte and float images of the codec's tools.
#include "rivo/ImageBuffers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// A byte image is usable when it exists and each side lies in 0..kImageMaxSide; its rows have a
// fixed stride, so no capacity is checked.
bool ValidByteImage(const ByteImage* image) {
    return image != nullptr && image->width >= 0 && image->height >= 0 &&
           image->width <= kImageMaxSide && image->height <= kImageMaxSide;
}

// Only the capacity is compared with the wanted size, not the current width and height, because
// the routines that call this overwrite the destination's size.
bool HasRoom(const FloatImage* image, int width, int height) {
    return FloatImageValid(image) && width <= image->capacityWidth &&
           height <= image->capacityHeight;
}

// No bounds check: callers keep x below width and y below height, and each pixel is 4 consecutive
// floats.
float* FloatPixel(const FloatImage* image, int x, int y) {
    return image->rows[y] + 4 * x;
}

// destination = a op b over a's size, b given pixel by pixel through `get`.
template <typename GetB, typename Op>
int Combine(FloatImage* destination, const FloatImage* a, int bWidth, int bHeight, GetB getB,
            Op op) {
    // Fails without writing when a's size differs from b's or the destination's capacity cannot
    // hold it. b itself is checked by the callers. In-place use works because each output channel
    // reads only the same position of a and b.
    if (!FloatImageValid(a) || a->width != bWidth || a->height != bHeight ||
        !HasRoom(destination, a->width, a->height)) {
        return 0;
    }
    const int width = a->width;
    const int height = a->height;
    destination->width = width;
    destination->height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float* pa = FloatPixel(a, x, y);
            float* pd = FloatPixel(destination, x, y);
            for (int c = 0; c < 4; ++c) {
                pd[c] = op(pa[c], getB(x, y, c));
            }
        }
    }
    return 1;
}

}  // namespace

// Takes a single calloc block holding the header and then the pixels, so FreeFloatImage needs one
// free. Row pointers past `height` stay null because the header is zeroed too, and every float
// starts at 0. For example, 3 x 2 gives rowFloats 12 and 24 floats, with rows[1] at data + 12.
FloatImage* AllocFloatImage(int width, int height) {
    if (width < 0 || height < 0 || width > kImageMaxSide || height > kImageMaxSide) {
        return nullptr;
    }
    const size_t rowFloats = size_t(width) * 4;
    void* memory = std::calloc(1, sizeof(FloatImage) + rowFloats * size_t(height) * sizeof(float));
    if (memory == nullptr) {
        return nullptr;
    }
    FloatImage* image = static_cast<FloatImage*>(memory);
    image->capacityWidth = width;
    image->capacityHeight = height;
    image->width = width;
    image->height = height;
    float* data = reinterpret_cast<float*>(static_cast<char*>(memory) + sizeof(FloatImage));
    for (int y = 0; y < height; ++y) {
        image->rows[y] = data + rowFloats * size_t(y);
    }
    return image;
}

void FreeFloatImage(FloatImage* image) {
    std::free(image);
}

// Only the source is validated. Since every byte image row has the fixed stride, any valid source
// size fits a non-null destination.
int CopyByteImage(ByteImage* destination, const ByteImage* source) {
    if (destination == nullptr || !ValidByteImage(source)) {
        return 0;
    }
    destination->width = source->width;
    destination->height = source->height;
    for (int y = 0; y < source->height; ++y) {
        std::memcpy(destination->pixels[y], source->pixels[y], size_t(source->width) * 4);
    }
    return 1;
}

// The copy is allocated at the source's capacity rather than its size, so it can grow the way the
// source could. Pixels beyond the source's width and height stay 0.
FloatImage* CopyFloatImage(const FloatImage* source) {
    if (!FloatImageValid(source)) {
        return nullptr;
    }
    FloatImage* copy = AllocFloatImage(source->capacityWidth, source->capacityHeight);
    if (copy == nullptr) {
        return nullptr;
    }
    copy->width = source->width;
    copy->height = source->height;
    for (int y = 0; y < source->height; ++y) {
        std::memcpy(copy->rows[y], source->rows[y], size_t(source->width) * 4 * sizeof(float));
    }
    return copy;
}

// Alpha counts like the colour channels. Even the largest image sums to about 4.4e12, which a
// double holds exactly, so the -1 failure value cannot be confused with a sum.
double ByteImageSquaredError(const ByteImage* a, const ByteImage* b) {
    if (!ValidByteImage(a) || !ValidByteImage(b) || a->width != b->width ||
        a->height != b->height) {
        return -1.0;
    }
    double sum = 0.0;
    for (int y = 0; y < a->height; ++y) {
        const uint8_t* pa = a->pixels[y][0];
        const uint8_t* pb = b->pixels[y][0];
        for (int i = 0; i < a->width * 4; ++i) {
            const double d = double(pa[i]) - double(pb[i]);
            sum += d * d;
        }
    }
    return sum;
}

// b is checked here because Combine validates only a and the sizes.
int FloatMinusByte(FloatImage* destination, const FloatImage* a, const ByteImage* b) {
    if (!ValidByteImage(b)) {
        return 0;
    }
    return Combine(
        destination, a, b->width, b->height,
        [b](int x, int y, int c) { return float(b->pixels[y][x][c]); },
        [](float p, float q) { return p - q; });
}

int FloatMinusFloat(FloatImage* destination, const FloatImage* a, const FloatImage* b) {
    if (!FloatImageValid(b)) {
        return 0;
    }
    return Combine(
        destination, a, b->width, b->height,
        [b](int x, int y, int c) { return FloatPixel(b, x, y)[c]; },
        [](float p, float q) { return p - q; });
}

int FloatPlusFloat(FloatImage* destination, const FloatImage* a, const FloatImage* b) {
    if (!FloatImageValid(b)) {
        return 0;
    }
    return Combine(
        destination, a, b->width, b->height,
        [b](int x, int y, int c) { return FloatPixel(b, x, y)[c]; },
        [](float p, float q) { return p + q; });
}

// Values keep the byte range 0-255; nothing is rescaled to 0-1.
int ByteToFloatImage(FloatImage* destination, const ByteImage* source, int keepAlpha) {
    if (!ValidByteImage(source) || !HasRoom(destination, source->width, source->height)) {
        return 0;
    }
    destination->width = source->width;
    destination->height = source->height;
    for (int y = 0; y < source->height; ++y) {
        for (int x = 0; x < source->width; ++x) {
            const uint8_t* p = source->pixels[y][x];
            float* q = FloatPixel(destination, x, y);
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
            q[3] = keepAlpha ? float(p[3]) : 255.0f;
        }
    }
    return 1;
}

int ByteAlphaToGrey(ByteImage* image) {
    if (!ValidByteImage(image)) {
        return 0;
    }
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            uint8_t* p = image->pixels[y][x];
            p[0] = p[1] = p[2] = p[3];
        }
    }
    return 1;
}

// Alpha itself is left as it is. For example, alpha 200 with scale 2 and offset -100 gives 300,
// clamped to 255.
int FloatAlphaToGrey(FloatImage* image, float scale, float offset) {
    if (!FloatImageValid(image)) {
        return 0;
    }
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            float* p = FloatPixel(image, x, y);
            p[0] = p[1] = p[2] = std::clamp(p[3] * scale + offset, 0.0f, 255.0f);
        }
    }
    return 1;
}

int ClampFloatImage(FloatImage* image, float low, float high, int spreadError) {
    if (!FloatImageValid(image)) {
        return 0;
    }
    const int width = image->width;
    const int height = image->height;
    if (spreadError) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                float* p = FloatPixel(image, x, y);
                for (int c = 0; c < 4; ++c) {
                    const float bound = p[c] > high ? high : (p[c] < low ? low : p[c]);
                    if (bound == p[c]) {
                        continue;
                    }
                    const float share = (p[c] - bound) * 0.25f;
                    p[c] = bound;
                    FloatPixel(image, std::max(x - 1, 0), y)[c] += share;
                    FloatPixel(image, std::min(x + 1, width - 1), y)[c] += share;
                    FloatPixel(image, x, std::max(y - 1, 0))[c] += share;
                    FloatPixel(image, x, std::min(y + 1, height - 1))[c] += share;
                }
            }
        }
    }
    // This final pass is always needed: without spreading it is the only clamping, and with
    // spreading, shares received from later pixels or from itself at an edge can leave values
    // outside the bounds again.
    for (int y = 0; y < height; ++y) {
        float* p = image->rows[y];
        for (int i = 0; i < width * 4; ++i) {
            p[i] = p[i] > high ? high : (p[i] < low ? low : p[i]);
        }
    }
    return 1;
}

// The mask uses the image width as its stride, one byte per pixel. A cell's centre maps to itself,
// even when clamped (height 13, y 12: (12|2) = 14, clamped to 12), so the centre never changes.
// Every masked pixel therefore gets the centre's value from before the call, whatever the mask
// says of the centre.
int MaskedFill(FloatImage* image, const uint8_t* mask) {
    if (!FloatImageValid(image) || mask == nullptr) {
        return 0;
    }
    const int width = image->width;
    const int height = image->height;
    for (int y = 0; y < height; ++y) {
        const int sy = std::min((y & ~3) | 2, height - 1);
        for (int x = 0; x < width; ++x) {
            if (mask[size_t(y) * size_t(width) + size_t(x)] == 0) {
                const int sx = std::min((x & ~3) | 2, width - 1);
                std::memcpy(FloatPixel(image, x, y), FloatPixel(image, sx, sy), 4 * sizeof(float));
            }
        }
    }
    return 1;
}

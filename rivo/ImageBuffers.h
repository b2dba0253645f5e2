// Images of bytes and of floats for the codec's tools, and their arithmetic.
//
// A byte image (ByteImage.h) keeps its rows at a fixed stride of 4096 pixels, the
// layout of the compressor's working image; a float image is one allocation holding
// its row pointers and its pixels. Neither side may exceed 4096: routines given a
// larger (or negative) size fail and write nothing. Routines report success as 1
// and failure as 0.
//
// Depends on: ByteImage.h.
#pragma once

#include <cstdint>

#include "rivo/ByteImage.h"

struct FloatImage {
    // The size the pixels were allocated for; the image may use less of it (a
    // halved image) or grow into it (ScaleImage2x doubling).
    int32_t capacityWidth;
    int32_t capacityHeight;
    int32_t width;
    int32_t height;
    // rows[y] holds capacityWidth pixels of 4 floats; null from capacityHeight on.
    float* rows[kImageMaxSide];
};

// True when the image's size lies within its capacity and the capacity within
// 4096 x 4096.
inline bool FloatImageValid(const FloatImage* image) {
    return image != nullptr && image->width >= 0 && image->height >= 0 &&
           image->width <= image->capacityWidth && image->height <= image->capacityHeight &&
           image->capacityWidth <= kImageMaxSide && image->capacityHeight <= kImageMaxSide;
}

// A float image of width x height (each 0 to 4096) with every value 0; null for
// other sizes or when memory runs out. Release with FreeFloatImage.
FloatImage* AllocFloatImage(int width, int height);
void FreeFloatImage(FloatImage* image);  // null allowed

// Copies size and pixels of `source` into `destination`.
int CopyByteImage(ByteImage* destination, const ByteImage* source);
// A new float image with the source's capacity, size and pixels (null on failure).
FloatImage* CopyFloatImage(const FloatImage* source);

// The sum over all pixels and channels of the squared difference of two byte images
// of the same size; -1 when the sizes differ or are not valid.
double ByteImageSquaredError(const ByteImage* a, const ByteImage* b);

// destination = a - b, a - b and a + b, pixel by pixel and channel by channel. The
// inputs must have one size and the destination room for it (it takes the size);
// the destination may be one of the inputs.
int FloatMinusByte(FloatImage* destination, const FloatImage* a, const ByteImage* b);
int FloatMinusFloat(FloatImage* destination, const FloatImage* a, const FloatImage* b);
int FloatPlusFloat(FloatImage* destination, const FloatImage* a, const FloatImage* b);

// The byte image as floats into `destination` (which takes its size); alpha 255
// unless `keepAlpha`.
int ByteToFloatImage(FloatImage* destination, const ByteImage* source, int keepAlpha);

// Every pixel's channels 0-2 become its alpha: as it is in a byte image, and
// alpha * scale + offset clamped to [0, 255] in a float image.
int ByteAlphaToGrey(ByteImage* image);
int FloatAlphaToGrey(FloatImage* image, float scale, float offset);

// Sets every channel outside [low, high] to the nearer bound. With `spreadError`
// each channel beyond a bound first passes a quarter of its excess to the same
// channel of its four neighbours (coordinates clamped to the image), row by row.
int ClampFloatImage(FloatImage* image, float low, float high, int spreadError);

// Every pixel whose byte in `mask` (width x height bytes, row by row) is 0 takes
// the pixel in the middle of its 4 x 4 cell: row and column with their two low bits
// replaced by 2, kept inside the image.
int MaskedFill(FloatImage* image, const uint8_t* mask);

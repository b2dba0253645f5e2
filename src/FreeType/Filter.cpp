// Raster filters for glyph images (see FreeType/Filter.h).
//
// Pixels are reached as bytes (red, green, blue, alpha in memory order) and the
// float plane through memcpy, so that neither breaks the aliasing rules.
#include "FreeType/Filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Utils/Checks.h"

namespace filter {

namespace {

// Byte offsets of the channels within a pixel.
enum { R = 0, G = 1, B = 2, A = 3 };

// Byte view of the pixel at index, used for every channel access.
inline uint8_t* Px(uint32_t* raster, size_t index) {
    return reinterpret_cast<uint8_t*>(raster + index);
}
inline const uint8_t* Px(const uint32_t* raster, size_t index) {
    return reinterpret_cast<const uint8_t*>(raster + index);
}

// The float stored in a pixel slot; the shadow stages reuse the pixel raster as a float plane of
// the same size.
inline float GetFloat(const uint32_t* plane, size_t index) {
    float v;
    std::memcpy(&v, plane + index, sizeof v);
    return v;
}
inline void SetFloat(uint32_t* plane, size_t index, float v) {
    std::memcpy(plane + index, &v, sizeof v);
}

// Pixel count, or 0 when either side is not positive, which lets callers skip empty rasters.
inline size_t Area(int width, int height) {
    return width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
}

// The part of the destination that shows the source: x0 <= x < x1, y0 <= y < y1.
struct Overlap {
    // Destination coordinates; destination (x, y) shows source (x + ox, y + oy).
    int x0, x1, y0, y1;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

// Clips the destination columns so that x + ox lies inside the source and x inside the
// destination, and does the same for rows. Example: source width 10, destination width 8 and ox -3
// give x0 = 3 and x1 = min(13, 8) = 8.
Overlap FindOverlap(int srcWidth, int srcHeight, int dstWidth, int dstHeight, int ox, int oy) {
    // Widened so that a far-off offset cannot overflow.
    auto clamp = [](long long v) {
        return static_cast<int>(std::max(0LL, std::min(v, 1LL << 30)));
    };
    Overlap o;
    o.x0 = clamp(std::max(0LL, -static_cast<long long>(ox)));
    o.x1 = clamp(std::min(static_cast<long long>(srcWidth) - ox, static_cast<long long>(dstWidth)));
    o.y0 = clamp(std::max(0LL, -static_cast<long long>(oy)));
    o.y1 =
        clamp(std::min(static_cast<long long>(srcHeight) - oy, static_cast<long long>(dstHeight)));
    // Any side that is not positive forces an empty overlap.
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) {
        o.x1 = o.x0;
    }
    return o;
}

// One line of a plane, read with a stride: a row (stride 1) or a column (stride
// width). The line is blurred in a padded copy and written back.
void BlurLine(uint32_t* plane, size_t start, size_t stride, int length, float radius,
              std::vector<double>& padded) {
    // The radius splits into a whole part n and a fraction f. The window is 2 * radius + 1 wide,
    // and the fraction weights the pixel just outside the core on each side.
    const int n = static_cast<int>(radius);
    const float f = radius - static_cast<float>(n);
    const double k = 1.0 / (2.0 * radius + 1.0);
    // n + 2 copies of each end value: enough for the fractional window too.
    const int pad = n + 2;
    // The padded copy repeats the end values, so the window never reads outside the line; the
    // buffer is reused across lines.
    padded.resize(static_cast<size_t>(length) + 2 * static_cast<size_t>(pad));
    const double first = GetFloat(plane, start);
    const double last = GetFloat(plane, start + stride * (length - 1));
    for (int i = 0; i < pad; ++i) {
        padded[i] = first;
        padded[pad + length + i] = last;
    }
    for (int i = 0; i < length; ++i) {
        padded[pad + i] = GetFloat(plane, start + stride * i);
    }
    auto at = [&](int x) { return padded[static_cast<size_t>(pad + x)]; };

    // Radii within 0.01 of a whole number use the plain box, and larger fractions use the weighted
    // form below.
    if (f <= 0.01f) {
        // Running form of the prefix sums over the window x - n .. x + n.
        double sum = 0.0;
        for (int i = -n; i <= n; ++i) {
            sum += at(i);
        }
        for (int x = 0; x < length; ++x) {
            SetFloat(plane, start + stride * x, static_cast<float>(sum * k));
            // Slides the window one step by adding the pixel entering on the right and removing
            // the one leaving on the left; the last step reads at(length + n), inside the pad.
            sum += at(x + n + 1) - at(x - n);
        }
        return;
    }
    // Weighted window: the core of 2n + 1 pixels plus f times each neighbour just outside it.
    // Example: radius 1.5 gives n 1, f 0.5 and weights 0.5, 1, 1, 1, 0.5, which sum to 4 = 1 / k.
    double sum = f * (at(-n - 1) + at(n + 1));
    for (int i = -n; i <= n; ++i) {
        sum += at(i);
    }
    for (int x = 0; x < length; ++x) {
        SetFloat(plane, start + stride * x, static_cast<float>(sum * k));
        // On each step, at(x+n+1) rises from weight f to full and at(x+n+2) enters at f, while
        // at(x-n) drops to f and at(x-n-1) leaves. The reads reach at(length+n+1), the last padded
        // slot.
        sum += at(x + n + 1) + (at(x + n + 2) - at(x + n + 1)) * f;
        sum -= at(x - n) + (at(x - n - 1) - at(x - n)) * f;
    }
}

// Rounds a non-negative blend to the nearest integer and keeps its low byte, as
// the gradient's channel arithmetic asks; huge or negative values stay defined.
inline int RoundLowByte(double v) {
    // Clamped first so that the cast to long long cannot overflow; adding 0.5 before truncating
    // rounds non-negative values. Example: 300.4 gives 300 & 0xFF = 44.
    v = std::max(-1e9, std::min(v, 1e9));
    return static_cast<int>(static_cast<long long>(v + 0.5) & 0xFF);
}

// The gradient's input checks, reported with the texts its callers know them by.
void CheckInput(bool ok, const char* condition, int line) {
    // Only reports the failure and returns; the caller carries on unless it guards the case
    // itself.
    if (!ok) {
        ReportError("Assersion failed", condition, __FILE__, line);
    }
}

// Absolute tolerance of 1e-5, used for the gradient's end ratios.
inline bool IsEqualFloat(float a, float b) {
    return std::fabs(a - b) <= 0.00001f;
}

}  // namespace

void CopyShifted(const uint32_t* src, int srcWidth, int srcHeight, uint32_t* dst, int dstWidth,
                 int dstHeight, int ox, int oy) {
    // The destination is cleared first, so every part the shifted source does not cover is
    // transparent.
    const size_t dstArea = Area(dstWidth, dstHeight);
    if (dstArea == 0) {
        return;
    }
    std::memset(dst, 0, dstArea * sizeof(uint32_t));
    const Overlap o = FindOverlap(srcWidth, srcHeight, dstWidth, dstHeight, ox, oy);
    if (o.Empty()) {
        return;
    }
    for (int y = o.y0; y < o.y1; ++y) {
        // One memcpy per overlapping row, where destination (x, y) takes source (x + ox, y + oy).
        std::memcpy(dst + static_cast<size_t>(y) * dstWidth + o.x0,
                    src + static_cast<size_t>(y + oy) * srcWidth + (o.x0 + ox),
                    static_cast<size_t>(o.x1 - o.x0) * sizeof(uint32_t));
    }
}

// Replaces each pixel in place with its alpha as a float from 0 to 1, overwriting the colour
// bytes; inverted stores 1 minus that value.
void AlphaToFloat(uint32_t* raster, int width, int height, bool inverted) {
    const size_t area = Area(width, height);
    for (size_t i = 0; i < area; ++i) {
        float v = Px(raster, i)[A] * (1.0f / 255.0f);
        SetFloat(raster, i, inverted ? 1.0f - v : v);
    }
}

// A zero, negative or NaN radius leaves the plane untouched; one padded buffer serves all rows.
void BlurRows(uint32_t* plane, int width, int height, float radius) {
    if (!(radius > 0.0f) || Area(width, height) == 0) {
        return;
    }
    std::vector<double> padded;
    for (int y = 0; y < height; ++y) {
        BlurLine(plane, static_cast<size_t>(y) * width, 1, width, radius, padded);
    }
}

// Columns are read with stride width, and one padded buffer serves all of them.
void BlurColumns(uint32_t* plane, int width, int height, float radius) {
    if (!(radius > 0.0f) || Area(width, height) == 0) {
        return;
    }
    std::vector<double> padded;
    for (int x = 0; x < width; ++x) {
        BlurLine(plane, static_cast<size_t>(x), static_cast<size_t>(width), height, radius, padded);
    }
}

// Turns the float plane back into pixels. Every pixel gets the colour's red, green and blue, and
// its alpha is coverage times strength, clamped to 0 to 1, times the colour's alpha, rounded.
// Example: coverage 0.4, strength 2 and colour alpha 200 give 0.8 * 200 = 160.
void Colorize(uint32_t* plane, int width, int height, float strength, Color color) {
    const size_t area = Area(width, height);
    for (size_t i = 0; i < area; ++i) {
        float v = GetFloat(plane, i) * strength;
        v = v > 0.0f ? std::min(v, 1.0f) : 0.0f;  // a NaN becomes 0 as well
        uint8_t* p = Px(plane, i);
        p[R] = color.red;
        p[G] = color.green;
        p[B] = color.blue;
        p[A] = static_cast<uint8_t>(static_cast<int>(v * color.alpha + 0.5f));
    }
}

// Draws src over dst inside the overlap. The result alpha is sa + da - sa*da/255, and the colour
// moves toward the source by t = sa*255/out. Example: sa 255 gives t 255, so the source colour
// replaces the destination colour, while sa 0 leaves the destination as it was.
void CompositeOver(const uint32_t* src, int srcWidth, int srcHeight, uint32_t* dst, int dstWidth,
                   int dstHeight, int ox, int oy) {
    const Overlap o = FindOverlap(srcWidth, srcHeight, dstWidth, dstHeight, ox, oy);
    for (int y = o.y0; y < o.y1 && !o.Empty(); ++y) {
        for (int x = o.x0; x < o.x1; ++x) {
            const uint8_t* s = Px(src, static_cast<size_t>(y + oy) * srcWidth + (x + ox));
            uint8_t* d = Px(dst, static_cast<size_t>(y) * dstWidth + x);
            const int sa = s[A];
            const int da = d[A];
            const int out = sa + da - sa * da / 255;
            if (out <= 0) {
                continue;
            }
            // out is never below sa, so t stays within 0 to 255.
            const int t = sa * 255 / out;
            for (int c = R; c <= B; ++c) {
                d[c] = static_cast<uint8_t>((d[c] * (255 - t) + s[c] * t) / 255);
            }
            d[A] = static_cast<uint8_t>(out);
        }
    }
}

void CompositeInner(const uint32_t* src, int srcWidth, int srcHeight, uint32_t* dst, int dstWidth,
                    int dstHeight, int ox, int oy) {
    const Overlap o = FindOverlap(srcWidth, srcHeight, dstWidth, dstHeight, ox, oy);
    // Walks the whole destination. Outside the overlap the alpha is cleared. Inside it, the colour
    // blends from the source toward the shadow colour by the shadow's alpha, and the alpha becomes
    // the source's, so the shadow shows only within the glyph.
    for (int y = 0; y < dstHeight; ++y) {
        for (int x = 0; x < dstWidth; ++x) {
            uint8_t* d = Px(dst, static_cast<size_t>(y) * dstWidth + x);
            if (o.Empty() || x < o.x0 || x >= o.x1 || y < o.y0 || y >= o.y1) {
                d[A] = 0;
                continue;
            }
            const uint8_t* s = Px(src, static_cast<size_t>(y + oy) * srcWidth + (x + ox));
            const int shade = d[A];
            for (int c = R; c <= B; ++c) {
                d[c] = static_cast<uint8_t>((s[c] * (255 - shade) + d[c] * shade) / 255);
            }
            d[A] = s[A];
        }
    }
}

// Resamples src shifted by a fractional (ox, oy). Destination (x, y) blends the four source pixels
// at x + floor(ox) + 0 or 1 and y + floor(oy) + 0 or 1 bilinearly, weighting colour by alpha so
// that transparent neighbours do not darken the result.
void Translate(const uint32_t* src, int srcWidth, int srcHeight, uint32_t* dst, int dstWidth,
               int dstHeight, float ox, float oy) {
    if (Area(srcWidth, srcHeight) == 0 || Area(dstWidth, dstHeight) == 0 || !std::isfinite(ox) ||
        !std::isfinite(oy)) {
        return;
    }
    // Beyond this the source cannot be reached and the integer maths could overflow.
    const float far = 1e8f;
    if (std::fabs(ox) > far || std::fabs(oy) > far) {
        return;
    }
    const int fx = static_cast<int>(std::floor(ox));
    const int fy = static_cast<int>(std::floor(oy));
    const float bx = ox - static_cast<float>(fx);
    const float by = oy - static_cast<float>(fy);
    // Example: ox -2.25 gives fx -3 and bx 0.75, so weights 0.25 and 0.75 fall on source columns x
    // - 3 and x - 2.
    const float weights[4] = {(1 - bx) * (1 - by), bx * (1 - by), (1 - bx) * by, bx * by};
    const int dxs[4] = {0, 1, 0, 1};
    const int dys[4] = {0, 0, 1, 1};

    for (int y = 0; y < dstHeight; ++y) {
        // Pixels whose truncated source coordinate falls outside the source are skipped and keep
        // whatever dst held.
        const int sy = static_cast<int>(static_cast<float>(y) + oy);  // toward zero
        if (sy < 0 || sy >= srcHeight) {
            continue;
        }
        for (int x = 0; x < dstWidth; ++x) {
            const int sx = static_cast<int>(static_cast<float>(x) + ox);
            if (sx < 0 || sx >= srcWidth) {
                continue;
            }
            float alpha = 0.0f;
            float channels[3] = {0.0f, 0.0f, 0.0f};
            for (int n = 0; n < 4; ++n) {
                const int px = x + fx + dxs[n];
                const int py = y + fy + dys[n];
                if (px < 0 || px >= srcWidth || py < 0 || py >= srcHeight) {
                    continue;
                }
                const uint8_t* s = Px(src, static_cast<size_t>(py) * srcWidth + px);
                const float wa = weights[n] * s[A];
                alpha += wa;
                for (int c = R; c <= B; ++c) {
                    channels[c] += wa * s[c];
                }
            }
            uint8_t* d = Px(dst, static_cast<size_t>(y) * dstWidth + x);
            // With no covered neighbour the pixel becomes fully transparent.
            if (alpha <= 0.0f) {
                std::memset(d, 0, 4);
                continue;
            }
            for (int c = R; c <= B; ++c) {
                // The colour is the alpha-weighted mean of the neighbours, and the alpha is their
                // weighted sum, rounded and capped at 255.
                d[c] = static_cast<uint8_t>(
                    std::min(255, static_cast<int>(channels[c] / alpha + 0.5f)));
            }
            d[A] = static_cast<uint8_t>(std::min(255, static_cast<int>(alpha + 0.5f)));
        }
    }
}

// Tints rows by a vertical gradient over the anchors. Adjacent duplicate ratios are collapsed
// first. Each row then takes its position from a value that starts at box[1] / (box[1] - box[3])
// and steps by 1 / (box[1] - box[3]), clamped to 0 to 1. That row's segment colour is blended
// premultiplied over each pixel's colour, and pixel alpha is left untouched.
void Gradient(uint32_t* raster, int width, int height, int anchors, const float* ratios,
              const Color* colors, const int box[4]) {
    CheckInput(anchors > 1, "anchors > 1", __LINE__);
    if (anchors < 2 || ratios == nullptr || colors == nullptr) {
        // A gradient needs a segment between two anchors.
        return;
    }
    // The first of several anchors with one ratio wins.
    std::vector<float> uniqueRatios;
    std::vector<Color> uniqueColors;
    for (int i = 0; i < anchors; ++i) {
        // Only adjacent equal ratios collapse, and the comparison is exact.
        if (uniqueRatios.empty() || ratios[i] != uniqueRatios.back()) {
            uniqueRatios.push_back(ratios[i]);
            uniqueColors.push_back(colors[i]);
        }
    }
    const int uniqueAnchors = static_cast<int>(uniqueRatios.size());
    CheckInput(std::is_sorted(uniqueRatios.begin(), uniqueRatios.end()),
               "std::is_sorted(uniqueRatios.begin(), uniqueRatios.end())", __LINE__);
    CheckInput(IsEqualFloat(uniqueRatios[0], 0.0f), "math::IsEqualFloat(uniqueRatios[0], 0.0f)",
               __LINE__);
    CheckInput(IsEqualFloat(uniqueRatios[uniqueAnchors - 1], 1.0f),
               "math::IsEqualFloat(uniqueRatios[uniqueAnchors-1], 1.0f)", __LINE__);
    const int* aabb = box;
    CheckInput(aabb[1] - aabb[3] != 0, "aabb[1] - aabb[3] != 0", __LINE__);
    if (uniqueAnchors < 2 || aabb[1] - aabb[3] == 0) {
        // No segment, or no height to spread the gradient over.
        return;
    }

    const float d = static_cast<float>(aabb[1] - aabb[3]);
    // Example: box[1] 0 and box[3] -10 give d 10 and a start of 0, so row 5 is at 0.5.
    float t = static_cast<float>(aabb[1]) / d;
    int segment = 0;
    for (int y = 0; y < height; ++y) {
        const float c = std::max(0.0f, std::min(t, 1.0f));
        // The segment index only moves forward and stops at the last segment.
        while (segment < uniqueAnchors - 2 && c > uniqueRatios[segment + 1]) {
            ++segment;
        }
        const float startRatio = uniqueRatios[segment];
        const float endRatio = uniqueRatios[segment + 1];
        const float e = (c - startRatio) / (endRatio - startRatio);
        const uint8_t* startBytes = reinterpret_cast<const uint8_t*>(&uniqueColors[segment]);
        const uint8_t* endBytes = reinterpret_cast<const uint8_t*>(&uniqueColors[segment + 1]);
        int g[4];
        for (int ch = R; ch <= A; ++ch) {
            // Each weighted part is rounded and cut to its low byte separately, and the sum is
            // then capped at 255.
            g[ch] = std::min(
                255, RoundLowByte(endBytes[ch] * e) + RoundLowByte(startBytes[ch] * (1.0f - e)));
        }
        const int a = g[A];
        int p[3];
        for (int ch = R; ch <= B; ++ch) {
            // The gradient colour premultiplied by its own alpha.
            p[ch] = g[ch] * a / 255;
        }
        for (int x = 0; x < width; ++x) {
            uint8_t* px = Px(raster, static_cast<size_t>(y) * width + x);
            for (int ch = R; ch <= B; ++ch) {
                px[ch] = static_cast<uint8_t>(p[ch] + px[ch] * (255 - a) / 255);
            }
        }
        // The next row steps from the clamped value, so once the position passes 1 it stays
        // clamped there.
        t = c + 1.0f / d;
    }
}

// Copies src, then gives each fully transparent pixel the alpha-weighted mean colour of the
// covered pixels in its 3 by 3 block, keeping its alpha at 0. Reads always come from src, so
// filled pixels do not spread any further.
void Bleed(const uint32_t* src, uint32_t* dst, int width, int height) {
    const size_t area = Area(width, height);
    if (area == 0) {
        return;
    }
    std::memcpy(dst, src, area * sizeof(uint32_t));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (Px(src, static_cast<size_t>(y) * width + x)[A] != 0) {
                continue;
            }
            int alphaSum = 0;
            int sums[3] = {0, 0, 0};
            for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny) {
                for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx) {
                    const uint8_t* n = Px(src, static_cast<size_t>(ny) * width + nx);
                    if (n[A] == 0) {
                        continue;  // the pixel itself is transparent too
                    }
                    alphaSum += n[A];
                    for (int c = R; c <= B; ++c) {
                        sums[c] += n[c] * n[A];
                    }
                }
            }
            // With no covered neighbour the pixel keeps its copied colour.
            if (alphaSum == 0) {
                continue;
            }
            uint8_t* d = Px(dst, static_cast<size_t>(y) * width + x);
            for (int c = R; c <= B; ++c) {
                d[c] = static_cast<uint8_t>(std::min(255, sums[c] / alphaSum));
            }
        }
    }
}

}  // namespace filter

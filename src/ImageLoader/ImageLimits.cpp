// The largest pictures the decoders accept.
#include <atomic>

#include "ImageLoader/ImageDecoders.h"
#include "Render/ImageLoader.h"
#include "Utils/Checks.h"

namespace Render {

namespace {

std::atomic<int> largestSide{ImageLoader::kDefaultLargestSide};

}  // namespace

void ImageLoader::SetLargestSide(int side) {
    // Zero or negative sides restore kDefaultLargestSide rather than forbidding every image.
    largestSide.store(side > 0 ? side : kDefaultLargestSide);
}

int ImageLoader::GetLargestSide() {
    return largestSide.load();
}

bool ImageLoader::SizeAllowed(uint64_t width, uint64_t height) {
    const uint64_t side = uint64_t(GetLargestSide());
    // Both sides are compared first, so the product is only formed from values no larger than an
    // int and cannot overflow 64 bits.
    return width <= side && height <= side && width * height <= kLargestPixelCount;
}

namespace Decoders {

bool CheckSize(uint64_t width, uint64_t height, const char* decoder, const std::string& name) {
    if (ImageLoader::SizeAllowed(width, height)) {
        return true;
    }
    Halt(std::string(decoder) + ": image too large - " + name + " (" + std::to_string(width) +
         " x " + std::to_string(height) + ")");
    // Reached only if Halt returns; callers end the load on false.
    return false;
}

}  // namespace Decoders
}  // namespace Render

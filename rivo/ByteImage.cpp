// Allocation of the codec's byte images.
#include "rivo/ByteImage.h"

#include <new>

#include <sys/mman.h>

// Mapped rather than taken from the heap: its pages are only touched where an
// image lies, and releasing it costs nothing per byte.
ByteImage* AllocateByteImage() {
    void* memory = mmap(nullptr, sizeof(ByteImage), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return nullptr;
    }
    ByteImage* image = static_cast<ByteImage*>(memory);
    image->width = 0;
    image->height = 0;
    return image;
}

void FreeByteImage(ByteImage* image) {
    if (image != nullptr) {
        munmap(image, sizeof(ByteImage));
    }
}

// Stream utilities over the byte-stream interfaces.
#include "IO/Stream.h"

#include <algorithm>
#include <cstdlib>

namespace IO {

namespace {
// Each copy loop below keeps one chunk of this size on the stack.
const uint32_t kChunkSize = 512;
}

// Appends to whatever bytes already holds, and stops at the first Read that returns 0.
void ReadAllBytes(InputStream& stream, std::vector<uint8_t>& bytes) {
    uint8_t chunk[kChunkSize];
    uint32_t count;
    while ((count = stream.Read(chunk, kChunkSize)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
}

void CopyStream(InputStream& input, OutputStream& output) {
    uint8_t chunk[kChunkSize];
    uint32_t count;
    // The loop ends when Read returns 0; each chunk is handed to Write with the count that was
    // actually read.
    while ((count = input.Read(chunk, kChunkSize)) > 0) {
        output.Write(chunk, count);
    }
}

std::optional<SeekTarget> FindSeekTarget(int32_t offset, int origin, int64_t position,
                                         int64_t size) {
    int64_t target;
    switch (origin) {
        case SeekBegin:
            target = offset;
            break;
        case SeekCurrent:
            target = position + offset;
            break;
        case SeekEnd:
            // The sign of the offset is dropped, so with size 10 an offset of 3 or -3 both give 7.
            target = size - std::llabs(static_cast<int64_t>(offset));
            break;
        default:
            return std::nullopt;
    }
    // The position is clamped to [0, size], and outside records whether clamping was needed. For
    // example, size 10, position 8 and SeekCurrent 5 give 13, which becomes 10 with outside true.
    const bool outside = target < 0 || target > size;
    return SeekTarget{std::max<int64_t>(0, std::min(target, size)), outside};
}

}  // namespace IO

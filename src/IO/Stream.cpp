// Stream utilities over the byte-stream interfaces.
#include "IO/Stream.h"

namespace IO {

namespace {
const uint32_t kChunkSize = 512;
}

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
    while ((count = input.Read(chunk, kChunkSize)) > 0) {
        output.Write(chunk, count);
    }
}

}  // namespace IO

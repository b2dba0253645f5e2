/*
 * Serves reads and seeks over bytes held in memory through one cursor, which read advances and
 * seek clamps to the size.
 */
#include "Support/MemoryDataSource.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

MemoryDataSource::MemoryDataSource(std::vector<uint8_t> bytes, std::string name)
    : _bytes(std::move(bytes)), _name(std::move(name)) {}

int MemoryDataSource::read(void* buffer, int size) {
    // Copies whichever is less, what is left or what was asked; a negative size copies nothing,
    // and 10 bytes left with size 4096 copies 10.
    const size_t n = std::min(_bytes.size() - _position, static_cast<size_t>(std::max(0, size)));
    if (n > 0) {
        std::memcpy(buffer, _bytes.data() + _position, n);
    }
    _position += n;
    return static_cast<int>(n);
}

void MemoryDataSource::seek(uint64_t position) {
    _position = static_cast<size_t>(std::min<uint64_t>(position, _bytes.size()));
}

}  // namespace testsupport

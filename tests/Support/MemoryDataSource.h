// A video data source over bytes held in memory, for the tests and benchmarks of the
// video player kit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "theoraplayer/TheoraDataSource.h"

namespace testsupport {

class MemoryDataSource : public TheoraDataSource {
public:
    MemoryDataSource(std::vector<uint8_t> bytes, std::string name);

    int read(void* buffer, int size) override;
    std::string repr() override { return _name; }
    void seek(uint64_t position) override;
    uint64_t size() override { return _bytes.size(); }
    uint64_t tell() override { return _position; }

protected:
    std::vector<uint8_t> _bytes;
    std::string _name;
    size_t _position = 0;
};

}  // namespace testsupport

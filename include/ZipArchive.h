// Reads whole members of a zip archive held in an engine stream (minizip over zlib).
//
// Failures are reported through the checks, never thrown. An archive and its stream
// belong to one thread at a time. Depends on the stream interfaces and the checks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IO/Stream.h"

class ZipArchive {
public:
    // Opens the archive; the stream is kept alive while the archive is open.
    explicit ZipArchive(const IO::InputStreamPtr& stream);
    virtual ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Replaces bytes by the member's uncompressed contents.
    void ReadFile(const std::string& name, std::vector<uint8_t>& bytes);

private:
    struct Impl;
    void Open(const IO::InputStreamPtr& stream);
    void Close();

    std::unique_ptr<Impl> impl_;
};

// A video file of the virtual file system as the video player kit's data source.
//
// The file is opened by its own path (no localised variant), and must exist: a
// missing file throws the file system's "File not found: " error from the
// constructor. With preload the whole file is read into memory first and the file
// closed. Read by the kit's decoding worker, one call at a time, once the clip's
// headers are read. Depends on the kit's data source, the streams and the file
// functions.
#pragma once

#include <string>

#include "IO/Stream.h"
#include "theoraplayer/TheoraDataSource.h"

class FileDataSource : public TheoraDataSource {
public:
    FileDataSource(const std::string& path, bool preload);

    int read(void* buffer, int size) override;
    // The path.
    std::string repr() override { return _path; }
    void seek(uint64_t position) override;
    uint64_t size() override;
    uint64_t tell() override;

private:
    std::string _path;
    IO::InputStreamPtr _stream;
};

// Reading a video file for the player kit, from the file or from memory.
#include "Video/FileDataSource.h"

#include <limits>

#include "File/FileMethods.h"
#include "IO/MemoryStream.h"

// With preload, the whole file is copied into a memory stream and rewound to its start, so every
// later read, seek and size query works on memory.
FileDataSource::FileDataSource(const std::string& path, bool preload) : _path(path) {
    IO::StreamPtr file = File::OpenFile(path, true, true);
    if (preload) {
        boost::intrusive_ptr<IO::MemoryStream> memory(new IO::MemoryStream);
        IO::CopyStream(*file, *memory);
        memory->Seek(0, IO::SeekBegin);
        _stream = memory;
    } else {
        _stream = file;
    }
}

int FileDataSource::read(void* buffer, int size) {
    // A negative size would turn into a huge count in the unsigned cast below.
    if (size <= 0) {
        return 0;
    }
    return static_cast<int>(_stream->Read(buffer, static_cast<uint32_t>(size)));
}

void FileDataSource::seek(uint64_t position) {
    // Stream positions are 32-bit; a position beyond them is the end.
    const uint64_t largest = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    // For example, position 3,000,000,000 is clamped to 2,147,483,647.
    _stream->Seek(static_cast<int32_t>(position < largest ? position : largest), IO::SeekBegin);
}

uint64_t FileDataSource::size() {
    // The end is read after a seek to the end, then the old position is restored; a negative
    // result counts as 0.
    const int32_t position = _stream->Tell();
    _stream->Seek(0, IO::SeekEnd);
    const int32_t end = _stream->Tell();
    _stream->Seek(position, IO::SeekBegin);
    return end > 0 ? static_cast<uint64_t>(end) : 0;
}

uint64_t FileDataSource::tell() {
    const int32_t position = _stream->Tell();
    return position > 0 ? static_cast<uint64_t>(position) : 0;
}

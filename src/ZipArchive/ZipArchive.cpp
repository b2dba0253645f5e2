// Zip archives over engine streams: minizip driven through a file-function table
// whose opaque pointer is the stream.
#include "ZipArchive.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>

#include <minizip/unzip.h>

#include "IO/StreamCallbacks.h"
#include "Utils/Checks.h"

namespace {

IO::InputStream* StreamOf(voidpf opaque) {
    return static_cast<IO::InputStream*>(opaque);
}

voidpf ZCALLBACK OpenCallback(voidpf, const char*, int) {
    // The stream is already open; minizip only needs a handle that is not null.
    return reinterpret_cast<voidpf>(1);
}

uLong ZCALLBACK ReadCallback(voidpf opaque, voidpf, void* buffer, uLong size) {
    // A short read is the end of the data for minizip.
    uLong total = 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (total < size) {
        const uint32_t piece = static_cast<uint32_t>(
            std::min<uLong>(size - total, std::numeric_limits<uint32_t>::max()));
        const uint32_t count = StreamOf(opaque)->Read(out + total, piece);
        total += count;
        if (count < piece) {
            break;
        }
    }
    return total;
}

// Seeks only to positions inside the stream and confirms the move through Tell, so a
// failed seek comes back to minizip as a failure instead of reading from the wrong place.
long ZCALLBACK SeekCallback(voidpf opaque, voidpf, uLong offset, int origin) {
    IO::InputStream* stream = StreamOf(opaque);
    const int64_t current = stream->Tell();
    stream->Seek(0, IO::SeekEnd);
    const int64_t size = stream->Tell();
    if (current < 0 || size < 0) {
        return -1;
    }
    const int64_t delta = static_cast<long>(offset);
    int64_t target;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            target = static_cast<int64_t>(offset);
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            target = current + delta;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            target = size + delta;
            break;
        default:
            target = -1;
            break;
    }
    if (target < 0 || target > size || target > std::numeric_limits<int32_t>::max()) {
        stream->Seek(static_cast<int32_t>(current), IO::SeekBegin);
        return -1;
    }
    stream->Seek(static_cast<int32_t>(target), IO::SeekBegin);
    return stream->Tell() == target ? 0 : -1;
}

int ZCALLBACK CloseCallback(voidpf, voidpf) {
    return 0;
}

int ZCALLBACK ErrorCallback(voidpf, voidpf) {
    return 0;
}

// Members are read in pieces, so a hostile size in the directory cannot make us
// allocate memory for data the archive does not hold.
const unsigned kReadChunk = 64 * 1024;

}  // namespace

struct ZipArchive::Impl {
    unzFile handle = nullptr;
    IO::InputStreamPtr stream;
};

ZipArchive::ZipArchive(const IO::InputStreamPtr& stream) : impl_(new Impl) {
    try {
        Open(stream);
    } catch (const std::exception& e) {
        Halt(e.what());
    }
}

ZipArchive::~ZipArchive() {
    Close();
}

void ZipArchive::Close() {
    if (impl_->handle != nullptr) {
        unzClose(impl_->handle);
        impl_->handle = nullptr;
    }
    impl_->stream.reset();
}

void ZipArchive::Open(const IO::InputStreamPtr& stream) {
    Close();
    if (!stream) {
        Halt("cannot open file stream");
        return;
    }
    zlib_filefunc_def functions = {};
    functions.zopen_file = OpenCallback;
    functions.zread_file = ReadCallback;
    functions.zwrite_file = nullptr;
    functions.ztell_file = IO::TellCallback;
    functions.zseek_file = SeekCallback;
    functions.zclose_file = CloseCallback;
    functions.zerror_file = ErrorCallback;
    functions.opaque = stream.get();

    unzFile handle = unzOpen2("", &functions);
    if (handle == nullptr) {
        Halt("cannot open file stream");
        return;
    }
    impl_->handle = handle;
    impl_->stream = stream;
}

void ZipArchive::ReadFile(const std::string& name, std::vector<uint8_t>& bytes) {
    unzFile handle = impl_->handle;
    if (handle == nullptr) {
        Halt("archive is not opened");
        return;
    }
    if (unzLocateFile(handle, name.c_str(), 0) != UNZ_OK) {
        Halt("cannot locate file " + name);
        return;
    }
    unz_file_info info;
    if (unzGetCurrentFileInfo(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        Halt("cannot get info for file " + name);
        return;
    }
    if (unzOpenCurrentFile(handle) != UNZ_OK) {
        Halt("cannot open file " + name);
        return;
    }

    bytes.clear();
    uLong left = info.uncompressed_size;
    while (left > 0) {
        const unsigned piece = static_cast<unsigned>(std::min<uLong>(left, kReadChunk));
        const size_t at = bytes.size();
        bytes.resize(at + piece);
        const int count = unzReadCurrentFile(handle, bytes.data() + at, piece);
        if (count < static_cast<int>(piece)) {
            bytes.resize(at + std::max(count, 0));
            unzCloseCurrentFile(handle);
            Halt("cannot read file " + name);
            return;
        }
        left -= piece;
    }
    // Closing also checks the member's CRC against the bytes read.
    if (unzCloseCurrentFile(handle) != UNZ_OK) {
        Halt("cannot close file " + name);
    }
}

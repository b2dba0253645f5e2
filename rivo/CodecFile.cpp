// File I/O of the codec's tools.
#include "rivo/CodecFile.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

#include "rivo/Words.h"

namespace {

constexpr bool kHostLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Swaps bytes 0 and 2, keeps byte 1 and drops byte 3; for example 0xAABBCCDD becomes 0x00DDCCBB.
uint32_t Reverse24(uint32_t v) {
    return ((v & 0xFFu) << 16) | (v & 0xFF00u) | ((v >> 16) & 0xFFu);
}

// Allocation uses nothrow new, so memory running out yields null instead of throwing; `opened`
// alone decides whether CodecFileClose later closes the stream.
CodecFile* MakeRecord(FILE* stream, int opened, int byteOrder) {
    CodecFile* file = new (std::nothrow) CodecFile();
    if (file != nullptr) {
        file->opened = opened;
        file->byteOrder = byteOrder;
        file->stream = stream;
    }
    return file;
}

// Between the record's byte order and the host's (its own inverse).
template <typename T>
T ToRecordOrder(const CodecFile* file, T value, T (*little)(T), T (*big)(T)) {
    // `little` and `big` are the SwapLE and SwapBE functions of the value's width, so one routine
    // serves both reading and writing; on a little-endian host CODEC_ORDER_LITTLE leaves the value
    // as it is and CODEC_ORDER_BIG reverses its bytes.
    switch (file->byteOrder) {
        case CODEC_ORDER_HOST:
            return value;
        case CODEC_ORDER_LITTLE:
            return little(value);
        case CODEC_ORDER_BIG:
            return big(value);
        default:
            std::fprintf(stderr, "Unknown byte order %d\n", file->byteOrder);
            std::fflush(stderr);
            std::exit(1);
    }
}

// The value of `size` bytes at `value` in the record's order, written to `out`.
bool ConvertValue(const CodecFile* file, const void* value, int size, void* out) {
    // A single byte has no order, so it is copied as it is.
    if (size == 1) {
        std::memcpy(out, value, 1);
    } else if (size == 2) {
        // `value` and `out` may point to bytes of any alignment, so the value passes through a
        // properly typed local by memcpy instead of being read or written through a cast pointer.
        uint16_t v;
        std::memcpy(&v, value, 2);
        v = ToRecordOrder<uint16_t>(file, v, SwapLE16, SwapBE16);
        std::memcpy(out, &v, 2);
    } else if (size == 4) {
        uint32_t v;
        std::memcpy(&v, value, 4);
        v = ToRecordOrder<uint32_t>(file, v, SwapLE32, SwapBE32);
        std::memcpy(out, &v, 4);
    } else {
        // Only widths 1, 2 and 4 are converted; a 3-byte value is refused here even though
        // CodecFileRead's range check lets it through.
        return false;
    }
    return true;
}

}  // namespace

// A short write only prints a warning, so the caller cannot learn of the failure from the return
// value.
void WriteU32(FILE* stream, uint32_t value) {
    uint8_t bytes[4];
    StoreU32(bytes, value);
    if (std::fwrite(bytes, 1, 4, stream) < 4) {
        std::fputs("Warning! Write failed  WriteU32\n", stderr);
    }
}

void WriteFloat(FILE* stream, float value) {
    // memcpy takes the float's bit pattern without breaking the aliasing rules that a pointer cast
    // would break.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    uint8_t bytes[4];
    StoreU32(bytes, bits);
    if (std::fwrite(bytes, 1, 4, stream) < 4) {
        std::fputs("Warning! Write failed in WriteFloat\n", stderr);
    }
}

uint32_t ReadU32(FILE* stream) {
    // The bytes start at zero, so after a short read the bytes that were not read count as 0 in
    // the result.
    uint8_t bytes[4] = {0, 0, 0, 0};
    if (std::fread(bytes, 1, 4, stream) < 4) {
        std::fputs("Warning! File ran out in ReadU32\n", stderr);
    }
    return LoadU32(bytes);
}

CodecFile* CodecFileOpen(const char* path, const char* mode, int byteOrder) {
    FILE* stream = std::fopen(path, mode);
    if (stream == nullptr) {
        return nullptr;
    }
    CodecFile* file = MakeRecord(stream, 1, byteOrder);
    // If the record cannot be allocated, the stream just opened is closed again, so the caller
    // sees null exactly as for a failed open and nothing is left open.
    if (file == nullptr) {
        std::fclose(stream);
    }
    return file;
}

CodecFile* CodecFileStdin(int byteOrder) {
    // The record is marked as not opened here, so CodecFileClose frees it but leaves the standard
    // stream open.
    return MakeRecord(stdin, 0, byteOrder);
}

CodecFile* CodecFileStdout(int byteOrder) {
    return MakeRecord(stdout, 0, byteOrder);
}

void CodecFileClose(CodecFile* file) {
    if (file == nullptr) {
        return;
    }
    if (file->opened) {
        std::fclose(file->stream);
    }
    delete file;
}

int CodecFileRead(CodecFile* file, void* value, int size) {
    uint8_t raw[4];
    // The size check comes before fread because `raw` holds only 4 bytes; reading one item of
    // `size` bytes makes a partial value count as a failure.
    if (size < 1 || size > 4 || std::fread(raw, size_t(size), 1, file->stream) != 1) {
        return 0;
    }
    return ConvertValue(file, raw, size, value) ? 1 : 0;
}

int CodecFileWrite(CodecFile* file, const void* value, int size) {
    uint8_t raw[4];
    // The value is converted before anything is written, so a refused size writes no bytes at all.
    if (!ConvertValue(file, value, size, raw)) {
        return 0;
    }
    return std::fwrite(raw, size_t(size), 1, file->stream) == 1 ? 1 : 0;
}

int CodecFileSeek(CodecFile* file, long offset, int whence) {
    return std::fseek(file->stream, offset, whence);
}

long CodecFileTell(CodecFile* file) {
    return std::ftell(file->stream);
}

int CodecFileEof(CodecFile* file) {
    return std::feof(file->stream);
}

char* CodecFileReadLine(CodecFile* file, char* buffer, int size) {
    return std::fgets(buffer, size, file->stream);
}

int CodecFilePrintf(CodecFile* file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = std::vfprintf(file->stream, format, args);
    va_end(args);
    return written;
}

uint16_t SwapLE16(uint16_t value) {
    // On a big-endian host the two bytes are exchanged, for example 0x1234 becomes 0x3412; on a
    // little-endian host the value is already in little-endian order.
    return kHostLittleEndian ? value : uint16_t((value >> 8) | (value << 8));
}

uint16_t SwapBE16(uint16_t value) {
    return kHostLittleEndian ? uint16_t((value >> 8) | (value << 8)) : value;
}

uint32_t SwapLE24(uint32_t value) {
    // On a little-endian host only the high byte is cleared: 0x11223344 becomes 0x00223344.
    return kHostLittleEndian ? (value & 0xFFFFFFu) : Reverse24(value);
}

uint32_t SwapBE24(uint32_t value) {
    return kHostLittleEndian ? Reverse24(value) : (value & 0xFFFFFFu);
}

uint32_t SwapLE32(uint32_t value) {
    // __builtin_bswap32 is the GCC and Clang builtin that reverses all four bytes.
    return kHostLittleEndian ? value : __builtin_bswap32(value);
}

uint32_t SwapBE32(uint32_t value) {
    return kHostLittleEndian ? __builtin_bswap32(value) : value;
}

uint64_t SwapLE64(uint64_t value) {
    return kHostLittleEndian ? value : __builtin_bswap64(value);
}

uint64_t SwapBE64(uint64_t value) {
    return kHostLittleEndian ? __builtin_bswap64(value) : value;
}

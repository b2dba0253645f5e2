// File I/O of the codec's tools: 32-bit word reads and writes, a small file record
// that converts 2- and 4-byte values to a chosen byte order, and the byte-order
// swaps themselves.
//
// Word routines warn on the standard error stream when a stream runs short and go
// on. Depends on the C standard library only.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes the value's four bytes, lowest first; warns when they cannot all be written.
void WriteU32(FILE* stream, uint32_t value);
// Writes the float's bits as WriteU32 does.
void WriteFloat(FILE* stream, float value);
// The next four bytes, lowest first. When the stream ends sooner it warns and
// returns the bytes it did read (the missing high bytes 0).
uint32_t ReadU32(FILE* stream);

// Byte order of the values a file record reads and writes.
enum CodecByteOrder : int {
    CODEC_ORDER_HOST = 0,    // as the values are in memory
    CODEC_ORDER_LITTLE = 1,  // least significant byte first
    CODEC_ORDER_BIG = 2,     // most significant byte first
};

struct CodecFile {
    int opened;     // 1 when opened by name (and so closed by CodecFileClose)
    int byteOrder;  // CodecByteOrder; any other code ends the process at the first value
    FILE* stream;
};

// Opens a named file with an fopen mode; null when it cannot be opened.
CodecFile* CodecFileOpen(const char* path, const char* mode, int byteOrder);
// Records for the standard input and output (never closed by CodecFileClose).
CodecFile* CodecFileStdin(int byteOrder);
CodecFile* CodecFileStdout(int byteOrder);
// Closes a named file and releases the record (null allowed).
void CodecFileClose(CodecFile* file);

// Reads or writes one value of 1, 2 or 4 bytes, 2- and 4-byte values in the
// record's byte order. Returns 1 when the whole value was transferred, else 0.
int CodecFileRead(CodecFile* file, void* value, int size);
int CodecFileWrite(CodecFile* file, const void* value, int size);

int CodecFileSeek(CodecFile* file, long offset, int whence);       // fseek
long CodecFileTell(CodecFile* file);                               // ftell
int CodecFileEof(CodecFile* file);                                 // feof
char* CodecFileReadLine(CodecFile* file, char* buffer, int size);  // fgets
int CodecFilePrintf(CodecFile* file, const char* format, ...)      // fprintf
    __attribute__((format(printf, 2, 3)));

// Converts between the host's byte order and little-endian (LE) or big-endian (BE);
// each conversion is its own inverse. The 24-bit forms reorder the low three bytes
// of the value and clear the high byte.
uint16_t SwapLE16(uint16_t value);
uint16_t SwapBE16(uint16_t value);
uint32_t SwapLE24(uint32_t value);
uint32_t SwapBE24(uint32_t value);
uint32_t SwapLE32(uint32_t value);
uint32_t SwapBE32(uint32_t value);
uint64_t SwapLE64(uint64_t value);
uint64_t SwapBE64(uint64_t value);

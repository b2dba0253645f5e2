// A stream over a file on the host's disk, opened by UTF-8 path.
//
// Streams do not throw: one that could not be opened is not valid (IsValid), and
// callers discard it. Failures of the C runtime are reported through the checks.
// Depends on the stream interfaces, utils::OpenFile and File::NativeFileExists.
#pragma once

#include <cstdio>
#include <string>

#include "IO/Stream.h"

namespace IO {

class FileStream : public Stream {
public:
    // Open modes.
    static const int kRead = 0;
    static const int kWrite = 1;
    // Create modes (for kWrite; reading takes kOpenExisting only).
    static const int kOpenExisting = 0;  // only a file of exactly this name
    static const int kOpenOrCreate = 1;  // keeps the contents, creates a missing file
    static const int kCreateAlways = 2;  // creates or truncates

    FileStream(const std::string& path, int openMode, int createMode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool IsValid() const { return file_ != nullptr; }

    uint32_t Read(void* buffer, uint32_t size) override;
    uint32_t Write(const void* buffer, uint32_t size) override;
    void Flush() override;
    void Seek(int32_t offset, int origin) override;
    int32_t Tell() override;

private:
    enum class LastOp { None, Read, Write };
    // C streams need a positioning call between a write and a following read (and back).
    void SwitchTo(LastOp op);

    FILE* file_;
    LastOp last_;
};

}  // namespace IO

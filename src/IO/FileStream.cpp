// File streams over the C runtime's FILE.
#include "IO/FileStream.h"

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "File/FileMethods.h"
#include "Utils/Checks.h"
#include "Utils/utils.h"

namespace IO {

namespace {

// The C runtime's text for the current error, or the fallback when there is none.
std::string ErrorText(int error, const char* fallback) {
    // An error of 0 means the C runtime set no code for the failure, so the caller's fixed text is
    // used instead of the message for 0.
    if (error == 0) {
        return fallback;
    }
    // Turns the errno value into the standard library's text for it.
    return std::generic_category().message(error);
}

}  // namespace

FileStream::FileStream(const std::string& path, int openMode, int createMode)
    : file_(nullptr), last_(LastOp::None) {
    // Reading accepts only kOpenExisting; any other create mode is refused before anything is
    // opened.
    if (openMode == kRead) {
        if (createMode != kOpenExisting) {
            Halt("invalid argument: createMode");
            return;
        }
        // The file must already exist, so a missing file leaves file_ null instead of going to
        // fopen.
        if (File::NativeFileExists(path)) {
            file_ = utils::OpenFile(path, "rb");
        }
    } else if (openMode == kWrite) {
        // kOpenExisting opens with "r+b", which keeps the contents and never creates.
        // kCreateAlways uses "w+b", which truncates or creates. An unknown mode, or an openMode
        // that is neither kRead nor kWrite, leaves file_ null.
        switch (createMode) {
            case kOpenExisting:
                if (File::NativeFileExists(path)) {
                    file_ = utils::OpenFile(path, "r+b");
                }
                break;
            case kOpenOrCreate:
                // "r+b" is tried first so an existing file keeps its contents; "w+b" truncates, so
                // it is used only after the file could not be opened.
                file_ = utils::OpenFile(path, "r+b");
                if (file_ == nullptr) {
                    file_ = utils::OpenFile(path, "w+b");
                }
                break;
            case kCreateAlways:
                file_ = utils::OpenFile(path, "w+b");
                break;
            default:
                break;
        }
    }
}

FileStream::~FileStream() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

// The C runtime needs a positioning call between a write and a following read on the same FILE,
// and between a read and a following write. fseek by 0 from the current place serves as that call
// without moving, and it is made only when the direction changes.
void FileStream::SwitchTo(LastOp op) {
    if (last_ != LastOp::None && last_ != op) {
        std::fseek(file_, 0, SEEK_CUR);
    }
    last_ = op;
}

uint32_t FileStream::Read(void* buffer, uint32_t size) {
    Assert(IsValid());
    if (!IsValid()) {
        return 0;
    }
    SwitchTo(LastOp::Read);
    // Cleared so that ErrorText can tell whether fread set a code of its own.
    errno = 0;
    const size_t count = std::fread(buffer, 1, size, file_);
    // A short count alone can just be end of file; only the stream's error flag counts as a
    // failure.
    if (count < size && std::ferror(file_)) {
        Halt(ErrorText(errno, "couldn't read file"));
        // Clears the flag so the next call's ferror check does not see this error again.
        std::clearerr(file_);
    }
    return static_cast<uint32_t>(count);
}

uint32_t FileStream::Write(const void* buffer, uint32_t size) {
    Assert(IsValid());
    if (!IsValid()) {
        return 0;
    }
    SwitchTo(LastOp::Write);
    errno = 0;
    const size_t count = std::fwrite(buffer, 1, size, file_);
    if (count < size && std::ferror(file_)) {
        Halt(ErrorText(errno, "couldn't write file"));
        std::clearerr(file_);
    }
    return static_cast<uint32_t>(count);
}

void FileStream::Flush() {
    Assert(IsValid());
    if (!IsValid()) {
        return;
    }
    errno = 0;
    if (std::fflush(file_) != 0) {
        Halt(ErrorText(errno, "couldn't flush file"));
    }
}

void FileStream::Seek(int32_t offset, int origin) {
    Assert(IsValid());
    if (!IsValid()) {
        return;
    }
    // Any origin other than SeekCurrent or SeekEnd is taken as counting from the start.
    int whence = SEEK_SET;
    if (origin == SeekCurrent) {
        whence = SEEK_CUR;
    } else if (origin == SeekEnd) {
        whence = SEEK_END;
    }
    errno = 0;
    if (std::fseek(file_, offset, whence) != 0) {
        Halt(ErrorText(errno, "couldn't seek file"));
    }
    // A seek is the positioning call that allows either direction next.
    last_ = LastOp::None;
}

int32_t FileStream::Tell() {
    Assert(IsValid());
    if (!IsValid()) {
        return -1;
    }
    errno = 0;
    const long position = std::ftell(file_);
    if (position == -1) {
        Halt(ErrorText(errno, "couldn't tell file position"));
        return -1;
    }
    // ftell returns a long, which can hold positions past INT32_MAX.
    if (position > INT32_MAX) {
        // Positions are 32-bit; a larger one would come back as a wrong, wrapped value.
        Halt(ErrorText(EOVERFLOW, "couldn't tell file position"));
        return -1;
    }
    return static_cast<int32_t>(position);
}

}  // namespace IO

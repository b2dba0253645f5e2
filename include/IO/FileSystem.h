// A file tree under a root directory, addressed by relative UTF-8 paths.
//
// Depends on the stream interfaces and reference counting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IO/Stream.h"
#include "RefCounter.h"

namespace IO {

class FileSystem : public RefCounter {
public:
    // The root is kept with every '\\' replaced by '/'.
    explicit FileSystem(const std::string& root);

    const std::string& GetRoot() const { return root_; }

    virtual bool FileExists(const std::string& path) = 0;
    // Appends the paths (relative to the root) of the files matching the wildcard
    // pattern, e.g. "anims/walk/*.*" or "lev*/a?.png".
    virtual void FindFiles(const std::string& filespec, std::vector<std::string>& result) = 0;
    // Seconds since 1 January 1970, or -1.
    virtual int64_t GetLastWriteTime(const std::string& path) = 0;
    // Each gives null when the file cannot be opened.
    virtual StreamPtr OpenRead(const std::string& path) = 0;
    virtual StreamPtr OpenWrite(const std::string& path) = 0;   // created or truncated
    virtual StreamPtr OpenUpdate(const std::string& path) = 0;  // contents kept, created if missing
    virtual bool RemoveFile(const std::string& path) = 0;

private:
    std::string root_;
};

typedef boost::intrusive_ptr<FileSystem> FileSystemPtr;

}  // namespace IO

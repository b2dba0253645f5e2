// A file system over a directory of the host (POSIX).
//
// Paths must be relative and stay inside the root: an absolute path or one that leaves
// the root is reported and the operation fails. Names match with exact letter case.
// Keeps nothing open; safe to use from several threads. Depends on the file streams,
// the directory creation, the path helpers and the checks.
#pragma once

#include "IO/FileSystem.h"

namespace IO {

class NativeFileSystem : public FileSystem {
public:
    explicit NativeFileSystem(const std::string& root);

    bool FileExists(const std::string& path) override;
    void FindFiles(const std::string& filespec, std::vector<std::string>& result) override;
    int64_t GetLastWriteTime(const std::string& path) override;
    StreamPtr OpenRead(const std::string& path) override;
    StreamPtr OpenWrite(const std::string& path) override;
    StreamPtr OpenUpdate(const std::string& path) override;
    bool RemoveFile(const std::string& path) override;

private:
    StreamPtr OpenForWriting(const std::string& path, int createMode);
    void FindIn(const std::string& directory, const std::string& relativePrefix,
                const std::string& filespec, std::vector<std::string>& result);
};

}  // namespace IO

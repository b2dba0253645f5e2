// The engine's single file-system front end: one name space over several file trees.
//
// The first mounted tree is the write directory, where every write goes and which is
// searched first; base paths follow, the latest mounted searched first. Absolute paths
// are refused. The mount list is set up on the main thread before worker threads read
// through it and is not locked. Depends on the file systems and the path helpers.
#pragma once

#include <string>
#include <vector>

#include "IO/FileSystem.h"

namespace IO {

class VirtualFileSystem : public RefCounter {
public:
    // Mounts the current directory as the write directory.
    VirtualFileSystem();

    // The engine's global instance.
    static VirtualFileSystem& Instance();

    bool FileExists(const std::string& path);
    // Replaces result by the sorted names, without duplicates, found in every tree.
    void FindFiles(const std::string& filespec, std::vector<std::string>& result);
    StreamPtr OpenRead(const std::string& path);
    // Both write into the write directory, creating missing folders.
    StreamPtr OpenWrite(const std::string& path);
    StreamPtr OpenUpdate(const std::string& path);

    // Mounts a tree right after the write directory.
    void Mount(const FileSystemPtr& fs);
    void AddBasePath(const std::string& directory);
    void SetWriteDirectory(const std::string& directory);

private:
    std::vector<FileSystemPtr> mounts_;
};

}  // namespace IO

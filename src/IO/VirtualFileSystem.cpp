// The virtual file system over its mount list.
#include "IO/VirtualFileSystem.h"

#include <locale>
#include <set>

#include "File/Path.h"
#include "IO/NativeFileSystem.h"
#include "Utils/Checks.h"

namespace IO {

VirtualFileSystem::VirtualFileSystem() {
    // Paths and names are compared and converted byte-wise, whatever the environment says.
    std::locale::global(std::locale::classic());
    // mounts_ always starts with this write directory; Mount and SetWriteDirectory keep it at the
    // front.
    mounts_.push_back(new NativeFileSystem("."));
}

VirtualFileSystem& VirtualFileSystem::Instance() {
    // Built once, on the first call to Instance.
    static VirtualFileSystem vfs;
    return vfs;
}

void VirtualFileSystem::Mount(const FileSystemPtr& fs) {
    Assert(fs);
    if (!fs) {
        return;
    }
    // Inserted just after the write directory, so a later mount is searched before earlier ones.
    // Mounting A and then B gives [write, B, A].
    mounts_.insert(mounts_.begin() + 1, fs);
}

void VirtualFileSystem::AddBasePath(const std::string& directory) {
    Mount(new NativeFileSystem(directory));
}

void VirtualFileSystem::SetWriteDirectory(const std::string& directory) {
    // Only the front entry is replaced; the other mounts keep their order.
    mounts_.front() = new NativeFileSystem(directory);
}

bool VirtualFileSystem::FileExists(const std::string& path) {
    // Absolute paths are refused here, before any mount is asked.
    if (Path::IsAbsolute(path)) {
        return false;
    }
    for (const FileSystemPtr& fs : mounts_) {
        if (fs->FileExists(path)) {
            return true;
        }
    }
    return false;
}

StreamPtr VirtualFileSystem::OpenRead(const std::string& path) {
    if (Path::IsAbsolute(path)) {
        return StreamPtr();
    }
    for (const FileSystemPtr& fs : mounts_) {
        // The first mount that opens the path wins, so the write directory shadows every other
        // mount.
        if (StreamPtr stream = fs->OpenRead(path)) {
            return stream;
        }
    }
    return StreamPtr();
}

StreamPtr VirtualFileSystem::OpenWrite(const std::string& path) {
    if (Path::IsAbsolute(path)) {
        return StreamPtr();
    }
    // Writes go only to the front mount, never to the other mounts.
    return mounts_.front()->OpenWrite(path);
}

StreamPtr VirtualFileSystem::OpenUpdate(const std::string& path) {
    if (Path::IsAbsolute(path)) {
        return StreamPtr();
    }
    return mounts_.front()->OpenUpdate(path);
}

void VirtualFileSystem::FindFiles(const std::string& filespec, std::vector<std::string>& result) {
    if (Path::IsAbsolute(filespec)) {
        return;
    }
    // The set removes names found in more than one mount and sorts them, so result holds each name
    // once, in byte order.
    std::set<std::string> names;
    for (const FileSystemPtr& fs : mounts_) {
        std::vector<std::string> found;
        fs->FindFiles(filespec, found);
        names.insert(found.begin(), found.end());
    }
    result.assign(names.begin(), names.end());
}

}  // namespace IO

// Directory creation over POSIX mkdir.
#include "IO/Directory.h"

#include <cerrno>

#include <sys/stat.h>

namespace IO {

namespace {

bool IsDirectory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool CreateDirectory(const std::string& path) {
    if (IsDirectory(path)) {
        return true;
    }
    if (::mkdir(path.c_str(), 0777) == 0) {
        return true;
    }
    // Another thread or process may have made it meanwhile; a file of that name is
    // not a directory.
    return errno == EEXIST && IsDirectory(path);
}

bool CreateDirectories(const std::string& path) {
    // Only '/' separates directories here; a '\\' is part of a name on this platform.
    // A leading '/' and doubled separators have no directory before them to create.
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '/' && path[i - 1] != '/') {
            if (!CreateDirectory(path.substr(0, i))) {
                return false;
            }
        }
    }
    return CreateDirectory(path);
}

}  // namespace IO

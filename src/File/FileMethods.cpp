// File helpers over the virtual file system and the host's disk.
#include "File/FileMethods.h"

#include <cerrno>
#include <stdexcept>

#include <sys/stat.h>

#include "File/Locale.h"
#include "File/Path.h"
#include "IO/VirtualFileSystem.h"
#include "Utils/Checks.h"
#include "Utils/Xml.h"

namespace File {

bool NativeFileExists(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        // A missing file or folder and an invalid name are plain "no".
        if (error != ENOENT && error != ENOTDIR && error != ENAMETOOLONG && error != EINVAL) {
            Halt("Failed to find file: " + path);
        }
        return false;
    }
    // Only regular files count: a directory is not a file, and opening a pipe or device
    // for reading could block or never end.
    return S_ISREG(info.st_mode);
}

std::string LocalizedPath(const std::string& path) {
    const Core::Locale& locale = Core::Locale::Instance();
    if (locale.IsLocalized()) {
        const std::string candidate = Path::Combine(locale.GetFolder(), path);
        if (IO::VirtualFileSystem::Instance().FileExists(candidate)) {
            return candidate;
        }
    }
    return path;
}

IO::StreamPtr OpenFile(const std::string& path, bool useAsIs, bool mustExist) {
    const std::string name = useAsIs ? path : LocalizedPath(path);
    IO::StreamPtr stream = IO::VirtualFileSystem::Instance().OpenRead(name);
    if (!stream && mustExist) {
        throw std::runtime_error("File not found: " + name);
    }
    return stream;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, bool useAsIs) {
    IO::StreamPtr stream = OpenFile(path, useAsIs, false);
    if (!stream) {
        return false;
    }
    IO::ReadAllBytes(*stream, bytes);
    return true;
}

bool ReadXml(const std::string& path, Xml::Document& document, const Xml::OnMalformed& onMalformed,
             bool useAsIs, bool mustExist) {
    IO::StreamPtr stream = OpenFile(path, useAsIs, mustExist);
    if (!stream) {
        return false;
    }
    std::vector<uint8_t> bytes;
    IO::ReadAllBytes(*stream, bytes);
    stream.reset();
    return document.Parse(bytes, onMalformed);
}

}  // namespace File

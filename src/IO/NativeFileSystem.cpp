// The native file system over POSIX: stat, opendir, mkdir and unlink.
#include "IO/NativeFileSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "File/FileMethods.h"
#include "File/Path.h"
#include "IO/Directory.h"
#include "IO/FileStream.h"
#include "Utils/Checks.h"

namespace IO {

namespace {

// True when some prefix of the path climbs above its start. Empty and "." components
// are no step at all, so "a//../../x" is caught as well.
bool LeavesRoot(const std::string& path) {
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            const std::string part = path.substr(start, i - start);
            if (part == "..") {
                if (--depth < 0) {
                    return true;
                }
            } else if (!part.empty() && part != ".") {
                ++depth;
            }
            start = i + 1;
        }
    }
    return false;
}

// The two checks every operation makes on its path. A path that fails either is
// reported and refused: used as it is, it would reach files outside the root.
#define CHECK_PATH(path, absoluteText, rootText, failure)                                        \
    do {                                                                                         \
        if (Path::IsAbsolute(path)) {                                                            \
            ReportError("Path must be relative", absoluteText, __FILE__, __LINE__);              \
            return failure;                                                                      \
        }                                                                                        \
        if (LeavesRoot(path)) {                                                                  \
            ReportError("Path must not be out of root directory", rootText, __FILE__, __LINE__); \
            return failure;                                                                      \
        }                                                                                        \
    } while (false)

#define CHECK_FILENAME(failure)                              \
    CHECK_PATH(filename, "fs::path(filename).is_relative()", \
               "!boost::starts_with(Path::Canonicalize(filename), \"..\")", failure)

// The path on the host's disk. '\\' is accepted as a separator in engine paths (and
// reported by Path::Validate); here it becomes the one separator the host knows.
std::string HostPath(const std::string& root, const std::string& path) {
    std::string full = Path::Combine(root, path);
    Path::FixSlashes(full);
    return full;
}

bool StatIs(const std::string& path, mode_t type) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

}  // namespace

NativeFileSystem::NativeFileSystem(const std::string& root) : FileSystem(root) {}

bool NativeFileSystem::FileExists(const std::string& filename) {
    CHECK_FILENAME(false);
    return File::NativeFileExists(HostPath(GetRoot(), filename));
}

int64_t NativeFileSystem::GetLastWriteTime(const std::string& filename) {
    CHECK_FILENAME(-1);
    struct stat info;
    if (::stat(HostPath(GetRoot(), filename).c_str(), &info) != 0) {
        return -1;
    }
    return static_cast<int64_t>(info.st_mtime);
}

bool NativeFileSystem::RemoveFile(const std::string& filename) {
    CHECK_FILENAME(false);
    const std::string full = HostPath(GetRoot(), filename);
    return StatIs(full, S_IFREG) && ::unlink(full.c_str()) == 0;
}

StreamPtr NativeFileSystem::OpenRead(const std::string& filename) {
    CHECK_FILENAME(nullptr);
    boost::intrusive_ptr<FileStream> stream(new FileStream(
        HostPath(GetRoot(), filename), FileStream::kRead, FileStream::kOpenExisting));
    return stream->IsValid() ? StreamPtr(stream) : StreamPtr();
}

StreamPtr NativeFileSystem::OpenWrite(const std::string& filename) {
    CHECK_FILENAME(nullptr);
    return OpenForWriting(filename, FileStream::kCreateAlways);
}

StreamPtr NativeFileSystem::OpenUpdate(const std::string& filename) {
    CHECK_FILENAME(nullptr);
    return OpenForWriting(filename, FileStream::kOpenOrCreate);
}

StreamPtr NativeFileSystem::OpenForWriting(const std::string& filename, int createMode) {
    const std::string full = HostPath(GetRoot(), filename);
    const std::string directory = Path::GetDirectory(full);
    if (!directory.empty()) {
        // A failure shows as the open failing below.
        CreateDirectories(directory);
    }
    boost::intrusive_ptr<FileStream> stream(new FileStream(full, FileStream::kWrite, createMode));
    return stream->IsValid() ? StreamPtr(stream) : StreamPtr();
}

void NativeFileSystem::FindFiles(const std::string& filespec, std::vector<std::string>& result) {
    CHECK_PATH(filespec, "fs::path(filespec).is_relative()",
               "!boost::starts_with(Path::Canonicalize(filespec), \"..\")", );
    FindIn(GetRoot(), std::string(), filespec, result);
}

// Searches one level of the pattern: the directory part before the first
// wildcard component, the wildcard component itself (the pattern), and the rest,
// which is searched in every directory the pattern matches.
void NativeFileSystem::FindIn(const std::string& base, const std::string& relativePrefix,
                              const std::string& filespec, std::vector<std::string>& result) {
    const size_t wildcard = filespec.find_first_of("*?");
    const size_t patternEnd = wildcard == std::string::npos ? filespec.size() : wildcard;
    const size_t lastSeparator =
        patternEnd == 0 ? std::string::npos : filespec.find_last_of("/\\", patternEnd - 1);
    const size_t nextSeparator =
        wildcard == std::string::npos ? std::string::npos : filespec.find_first_of("/\\", wildcard);

    const std::string dirPart =
        lastSeparator == std::string::npos ? std::string() : filespec.substr(0, lastSeparator);
    const size_t patternStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
    const std::string pattern = filespec.substr(patternStart, nextSeparator == std::string::npos
                                                                  ? std::string::npos
                                                                  : nextSeparator - patternStart);
    const bool hasRest = nextSeparator != std::string::npos;
    const std::string rest = hasRest ? filespec.substr(nextSeparator + 1) : std::string();

    const std::string directory = dirPart.empty() ? base : HostPath(base, dirPart);
    const std::string prefix = relativePrefix + (dirPart.empty() ? std::string() : dirPart + "/");

    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || !Path::Match(pattern, name)) {
            continue;
        }
        const std::string full = Path::Combine(directory, name);
        if (!hasRest) {
            if (StatIs(full, S_IFREG)) {
                result.push_back(prefix + name);
            }
        } else if (StatIs(full, S_IFDIR)) {
            FindIn(full, prefix + name + "/", rest, result);
        }
    }
    ::closedir(dir);
}

}  // namespace IO

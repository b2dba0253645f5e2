// Creation of directories on the host's disk (POSIX), with the ordinary mode under
// the process's umask.
#pragma once

#include <string>

namespace IO {

// True when the directory exists or was created.
bool CreateDirectory(const std::string& path);

// Creates every directory along the path; true when the last one exists or was created.
bool CreateDirectories(const std::string& path);

}  // namespace IO

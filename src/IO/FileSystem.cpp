// The file-system base: its root.
#include "IO/FileSystem.h"

#include "File/Path.h"

namespace IO {

FileSystem::FileSystem(const std::string& root) : root_(root) {
    Path::FixSlashes(root_);
}

}  // namespace IO

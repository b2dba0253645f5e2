// The choice between the two forms of a text table.
#include "Core/TextTables.h"

#include "File/Path.h"
#include "IO/VirtualFileSystem.h"
#include "Utils/Checks.h"

namespace LuaC {

bool ReadTextTable(const std::string& file, const TextRowCallback& onRow) {
    IO::VirtualFileSystem& vfs = IO::VirtualFileSystem::Instance();
    const std::string base = Path::RemoveExtension(file);
    if (vfs.FileExists(base + ".ods")) {
        return ReadOdsTextTable(file, onRow);
    }
    if (vfs.FileExists(base + ".xml")) {
        return ReadXmlTextTable(file, onRow);
    }
    Halt("File not found: " + file);
    return false;
}

}  // namespace LuaC

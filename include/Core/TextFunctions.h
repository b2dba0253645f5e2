// The script functions over text resources: loading text tables into text
// resources (and reloading them in place), dropping all texts, and reading one.
//
// Main thread only. Depends on the text-table readers, the text resource, the
// resource manager, the script jobs and the log; free of luabind.
#pragma once

#include <string>

#include "Core/JobBase.h"

namespace LuaC {

// Reads a text table (its ".ods" variant first, see ReadTextTable) when run; with
// reload, texts that exist take the new content in place.
class LoadFreeTypeTextJob : public Core::JobBase {
public:
    LoadFreeTypeTextJob(const std::string& file, bool reload) : _file(file), _reload(reload) {}
    void Run() override;

private:
    std::string _file;
    bool _reload;
};

// One row of a text table: creates the text resource (a second one of a registered
// id is refused with a warning) or, with reload, replaces the registered text's
// content; then adds it to the group when the group is not empty.
void AddTextFromTable(const std::string& id, const std::string& text, const std::string& style,
                      const std::string& group, bool reload);

// Queues the loading job for the calling script thread; false outside one.
bool LoadFreeTypeText(const std::string& file, bool reload);
// Unregisters every text resource.
void ClearTexts();
// The plain text of the registered text of that id, or the id itself.
std::string GetLocalText(const std::string& id);

}  // namespace LuaC

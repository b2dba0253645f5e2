// Script functions over text resources (see Core/TextFunctions.h).
#include "Core/TextFunctions.h"

#include <typeinfo>

#include <boost/intrusive_ptr.hpp>

#include "Core/Log.h"
#include "Core/ResourceGroup.h"
#include "Core/ResourceManager.h"
#include "Core/ScriptFunctions.h"
#include "Core/TextTables.h"
#include "Render/FreeTypeText.h"

namespace LuaC {

// Copies _reload into a local so the lambda captures a plain bool by value, then hands every row
// of the table at _file to AddTextFromTable.
void LoadFreeTypeTextJob::Run() {
    const bool reload = _reload;
    ReadTextTable(_file, [reload](const std::string& id, const std::string& text,
                                  const std::string& style, const std::string& group) {
        AddTextFromTable(id, text, style, group, reload);
    });
}

// Without reload, an id already registered as Render::Text is warned about and kept, and the new
// row is dropped; with reload, the new text replaces the registered one or is added when none
// exists. The text joins a group only when it was registered and the group name is not empty.
void AddTextFromTable(const std::string& id, const std::string& text, const std::string& style,
                      const std::string& group, bool reload) {
    ResourceManager& manager = ResourceManager::Instance();
    Render::Text* registered = nullptr;
    if (!reload) {
        if (manager.Find<Render::Text>(id)) {
            WriteWarning("Text '" + id + "' of type '" +
                         ResourceManager::ReadableTypeName(typeid(Render::FreeType::Text)) +
                         "' is already loaded");
            return;
        }
        registered = manager.Add<Render::Text>(new Render::FreeType::Text(id, text, style));
    } else {
        Render::Text::HardPtr fresh(new Render::FreeType::Text(id, text, style));
        if (manager.Find<Render::Text>(id))
            registered = manager.Replace<Render::Text, Render::FreeType::Text>(fresh);
        else
            registered = manager.Add<Render::Text>(fresh.get());
    }
    if (registered && !group.empty())
        manager.GetOrCreateGroup(group)->AddResource(registered);
}

// Does not read the table now: it queues a job whose Run does the reading, and returns whether the
// queueing succeeded.
bool LoadFreeTypeText(const std::string& file, bool reload) {
    return QueueScriptJob(Core::JobPtr(new LoadFreeTypeTextJob(file, reload)));
}

void ClearTexts() {
    ResourceManager::Instance().RemoveAllOfType(typeid(Render::Text));
}

// An id with no registered text gives back the id itself, so a missing translation still shows
// something; a found text's lines are joined with "\n".
std::string GetLocalText(const std::string& id) {
    Render::Text* text = ResourceManager::Instance().Find<Render::Text>(id);
    return text ? text->GetPlainText("\n") : id;
}

}  // namespace LuaC

// The table of the lifelines of live display objects, by the object's address;
// the table keeps one count of each.
#include "Flash/core/DisplayObjectLifelines.h"

#include <unordered_map>

namespace {

using LifelineTable = std::unordered_map<const IFlashDisplayObject*, Lifeline*>;

// Never destroyed: display objects may be destroyed by static destructors at exit,
// after an ordinary static would be gone.
LifelineTable& TheLifelineTable() {
    static LifelineTable* table = new LifelineTable;
    return *table;
}

}  // namespace

Lifeline* DisplayObjectLifelines::Acquire(const IFlashDisplayObject* object) {
    LifelineTable& table = TheLifelineTable();
    auto found = table.find(object);
    if (found == table.end()) {
        found = table.emplace(object, Lifeline::Create()).first;
        _objectCount = table.size();
    }
    found->second->AddRef();
    return found->second;
}

void DisplayObjectLifelines::ForgetListedObject(const IFlashDisplayObject* object) {
    LifelineTable& table = TheLifelineTable();
    auto found = table.find(object);
    if (found == table.end()) {
        return;
    }
    Lifeline* lifeline = found->second;
    table.erase(found);
    _objectCount = table.size();
    lifeline->End();
    lifeline->Release();
}

// The image information table behind one reader-writer lock.
#include "Render/ImageInfoTable.h"

#include <mutex>
#include <shared_mutex>
#include <utility>

namespace Render {
namespace ImageInfoTable {

namespace {

// Process-wide state shared by every function below; records and loaded are read under a shared
// lock and written under an exclusive one.
struct Table {
    std::shared_mutex mutex;
    std::map<std::string, ImageInfo> records;  // byte-wise ordered keys
    bool loaded = false;
};

Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

// Succeeds only when the key exists and its formats hold every bit of required, so required 0 asks
// for existence alone; with formats PNG|JPG, required JPG passes and required DDS fails.
bool Lookup(const std::string& key, uint8_t required, ImageInfo* out) {
    Table& t = TheTable();
    std::shared_lock<std::shared_mutex> lock(t.mutex);
    auto it = t.records.find(key);
    if (it == t.records.end() || (it->second.formats & required) != required) {
        return false;
    }
    if (out != nullptr) {
        *out = it->second;
    }
    return true;
}

void Register(const std::string& key, const ImageInfo& info) {
    Table& t = TheTable();
    std::unique_lock<std::shared_mutex> lock(t.mutex);
    auto inserted = t.records.emplace(key, info);
    // A duplicate key keeps its first width, height and alpha and only gains the new format bits.
    if (!inserted.second) {
        inserted.first->second.formats |= info.formats;
    }
}

void Replace(std::map<std::string, ImageInfo> records, bool loaded) {
    Table& t = TheTable();
    std::unique_lock<std::shared_mutex> lock(t.mutex);
    t.records.swap(records);
    t.loaded = loaded;
}

bool IsLoaded() {
    Table& t = TheTable();
    std::shared_lock<std::shared_mutex> lock(t.mutex);
    return t.loaded;
}

void Clear() {
    Replace({}, false);
}

}  // namespace ImageInfoTable
}  // namespace Render

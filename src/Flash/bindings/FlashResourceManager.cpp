/*
 * Keeps a registry of SWL libraries by name, each record holding a file path without extension,
 * the opened library and the textures loaded for it. getLibrary opens a library on its first
 * request, from a path given to addSource or, once setSourcePath has run, from the source folder
 * joined with the name; createObject splits a dotted path and goes through it. The opener gets
 * loadTexture as its texture callback, so each texture lands in the library's record. cleanup runs
 * every cleanable, then unloads libraries nothing else holds and re-estimates the bytes in use.
 */
#include "Flash/bindings/FlashResourceManager.h"

#include <stdexcept>

#include "Core/Log.h"
#include "Core/ResourceFactory.h"
#include "Core/ResourceManager.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "Flash/swl/SwlLibrary.h"
#include "Render/Texture.h"
#include "Utils/Checks.h"
#include "Utils/Str.h"

namespace Flash {

namespace {

// Set while a cleanup runs, in any registry: the clean-up pass it starts runs every
// cleanable, registries included, and those inner calls must do nothing.
bool flashCleanupRunning = false;

// Sets the flag for its lifetime, so the flag is cleared again even when a cleanable throws out of
// the pass.
class FlashCleanupFlag {
public:
    FlashCleanupFlag() { flashCleanupRunning = true; }
    ~FlashCleanupFlag() { flashCleanupRunning = false; }
    FlashCleanupFlag(const FlashCleanupFlag&) = delete;
    FlashCleanupFlag& operator=(const FlashCleanupFlag&) = delete;
};

}  // namespace

FlashResourceManager& FlashResourceManager::Instance() {
    static FlashResourceManager manager;
    return manager;
}

void FlashResourceManager::setSourcePath(const std::string& folder) {
    _sourcePath = folder;
    _hasSourcePath = true;
}

// A name already registered keeps its first file, and the later call is ignored.
void FlashResourceManager::addSource(const std::string& file, const std::string& name) {
    if (_libraries.count(name) == 0) {
        _libraries.emplace(name, new FlashLibraryRecord(file));
    }
}

FlashLibraryRecord* FlashResourceManager::findRecord(const std::string& name) const {
    auto found = _libraries.find(name);
    return found == _libraries.end() ? nullptr : found->second.get();
}

// An unknown name gets a record only when a source folder is set, and that record stays even if
// the open fails. A failed open stores no library, so each later call tries the file again.
ISwlLibrary* FlashResourceManager::getLibrary(const std::string& name) {
    FlashLibraryRecord* record = findRecord(name);
    if (record == nullptr) {
        if (!_hasSourcePath) {
            return nullptr;
        }
        record = new FlashLibraryRecord(JoinSwlPath(_sourcePath, name));
        _libraries.emplace(name, record);
    }
    if (record->_library) {
        return record->_library.get();
    }
    const std::string file = record->_filePath + ".swl";
    ISwlLibrary* opened = nullptr;
    try {
        opened =
            OpenSwlLibrary(file, [this, record](const std::string& path) -> FlashTextureEntry& {
                return loadTexture(*record, path);
            });
    } catch (const std::runtime_error& error) {
        WriteError("SWL library '" + name + "' cannot be opened: " + error.what());
    }
    record->_library = opened;
    return opened;
}

// The first dot splits the path: "menu.button" opens library "menu" and creates its symbol
// "button", and "a.b.c" gives library "a" and symbol "b.c". If the assertion lets a dotless path
// through, the whole path serves as both names.
IFlashDisplayObject* FlashResourceManager::createObject(const std::string& path) {
    const size_t splitPos = path.find('.');
    Assert2(splitPos != std::string::npos, "Path must be in form 'resource.clip'");
    const std::string library = splitPos == std::string::npos ? path : path.substr(0, splitPos);
    const std::string symbol = splitPos == std::string::npos ? path : path.substr(splitPos + 1);
    ISwlLibrary* opened = getLibrary(library);
    return opened == nullptr ? nullptr : opened->createObject(symbol);
}

// Textures are shared through the resource manager under the slash-normalised name. Each call
// still starts one more use and adds one entry, and cleanup ends that use per entry when the
// library unloads. The region spans the whole texture with top at the height: a 256×128 texture
// gives left 0, right 256, top 128 and bottom 0.
FlashTextureEntry& FlashResourceManager::loadTexture(FlashLibraryRecord& record,
                                                     const std::string& path) {
    const std::string name = Str::NormalizeSlashes(path);
    ResourceManager& resources = ResourceManager::Instance();
    Render::Texture* texture = resources.Find<Render::Texture>(name);
    if (texture == nullptr) {
        Render::Texture::HardPtr created(resourceFactory->CreateTexture(path));
        created->textureID = name;
        resources.Add<Render::Texture>(created.get());
        texture = created.get();
    }
    texture->BeginUse(ResourceLoadMode::Sync);
    FlashTextureEntry entry;
    entry.texture = texture;
    entry.width = static_cast<float>(texture->GetWidth());
    entry.height = static_cast<float>(texture->GetHeight());
    entry.top = entry.height;
    entry.left = 0.0f;
    entry.right = entry.width;
    entry.bottom = 0.0f;
    record._textures.push_back(entry);
    return record._textures.back();
}

// Returns at once when reached from inside its own pass. The byte count is rebuilt from zero over
// the libraries kept, so "freed" is measured against the total from the previous cleanup.
void FlashResourceManager::cleanup() {
    if (flashCleanupRunning) {
        return;
    }
    WriteMessage("Resouce manager cleanup (" + std::to_string(_bytesInUse) + " bytes in use)");
    const int oldTotal = _bytesInUse;
    _bytesInUse = 0;
    FlashCleanupFlag running;

    CleanupAllCleanables();

    for (auto& named : _libraries) {
        FlashLibraryRecord& record = *named.second;
        if (!record._library) {
            continue;
        }
        // A count of one is taken as the record's own reference: nothing else holds the library,
        // so it and its texture uses are let go.
        if (record._library->getRefCount() == 1) {
            record._library.reset();
            for (FlashTextureEntry& entry : record._textures) {
                entry.texture->EndUse(ResourceLoadMode::Sync);
            }
            record._textures.clear();
            WriteMessage("unload swllib: " + record._filePath);
        } else {
            _bytesInUse += record._library->getMemoryUsage();
            // Each kept texture is counted at four bytes per pixel, so a 256×128 texture adds
            // 131072.
            for (const FlashTextureEntry& entry : record._textures) {
                _bytesInUse = static_cast<int>(entry.width * entry.height * 4.0f +
                                               static_cast<float>(_bytesInUse));
            }
        }
    }
    WriteMessage("After cleanup: " + std::to_string(_bytesInUse) + " bytes in use (" +
                 std::to_string(oldTotal - _bytesInUse) + " freed)");
}

}  // namespace Flash

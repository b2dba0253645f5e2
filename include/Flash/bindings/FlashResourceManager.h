// Flash::FlashResourceManager: the single registry of SWL animation libraries.
//
// It maps a library name to the library's file (path without ".swl"), opens a
// library when one of its symbols is first asked for, creates display objects
// from paths "library.symbol", owns the textures the libraries load (one use of
// each while the library is open) and, in cleanup, unloads the libraries that
// only it still holds. Paths join as the library files name them: with a source
// folder "ui", library "menu" is the file "ui\menu.swl" (the file system takes '\'
// as a separator).
//
// A missing library file is logged at ERROR and answered with null; the record
// stays and the next request tries again. Nothing in the engine calls cleanup
// during play: native callers decide when (the manager is also a cleanable, run
// by the clean-up pass that cleanup itself starts, where it does nothing).
// Main thread only; no lock. Depends on the SWL readers, the collector's
// cleanables, the resource manager and factory, textures and the log.
#pragma once

#include <list>
#include <map>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/FlashTextureEntry.h"
#include "Flash/core/ISwlLibrary.h"
#include "RefCounter.h"

class IFlashDisplayObject;

namespace Flash {

// One registered library.
class FlashLibraryRecord : public RefCounter {
public:
    explicit FlashLibraryRecord(const std::string& filePath) : _filePath(filePath) {}

    const std::string& getFilePath() const { return _filePath; }
    // The open library, or null before the first use and after an unload.
    ISwlLibrary* getLibrary() const { return _library.get(); }
    const std::list<FlashTextureEntry>& getTextures() const { return _textures; }

private:
    friend class FlashResourceManager;

    std::string _filePath;
    boost::intrusive_ptr<ISwlLibrary> _library;
    // A list, so that entries never move: the library keeps pointers to them.
    std::list<FlashTextureEntry> _textures;
};

class FlashResourceManager : public ICleanable {
public:
    // The engine's registry, built during static set-up.
    static FlashResourceManager& Instance();

    FlashResourceManager() = default;
    ~FlashResourceManager() override = default;

    // Unknown library names are then looked for as files in this folder.
    void setSourcePath(const std::string& folder);
    // Registers a library file under a name; a name already registered keeps its
    // file.
    void addSource(const std::string& file, const std::string& name);
    // The library of that name, opened on first use; null when it is not
    // registered (and no source folder is set), its file is missing or damaged, or
    // its version is unknown.
    ISwlLibrary* getLibrary(const std::string& name);
    // A new display object from "library.symbol" (the symbol name may contain
    // dots), registered with the collector, without a parent; null when the
    // library or symbol is missing. A path without a dot is a failed check and is
    // taken whole as both names.
    IFlashDisplayObject* createObject(const std::string& path);
    // The texture callback of a record: registers the texture of the path (by its
    // name with '/' separators) unless it exists, begins one use of it, loading it
    // at once, and appends its entry to the record.
    FlashTextureEntry& loadTexture(FlashLibraryRecord& record, const std::string& path);
    // Collects unused display objects and unloads the libraries only the registry
    // still holds, logging the memory before and after.
    void cleanup() override;

    // The memory total of the last cleanup.
    int getBytesInUse() const { return _bytesInUse; }
    // The record of a library name, or null.
    FlashLibraryRecord* findRecord(const std::string& name) const;

private:
    int _bytesInUse = 0;
    std::map<std::string, boost::intrusive_ptr<FlashLibraryRecord>> _libraries;
    bool _hasSourcePath = false;
    std::string _sourcePath;
};

}  // namespace Flash

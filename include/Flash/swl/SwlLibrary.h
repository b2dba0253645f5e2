// The SWL library readers: OpenSwlLibrary, which reads a file's header and opens a
// library of its version, and the two library classes with their directories.
//
// File layout (little-endian, absolute offsets): an 8-byte header (a word not
// interpreted, then the version 2 or 3), then the directory. Version 2: a record
// count (the "$dynamic" record included), the first record's name (which must be
// "$dynamic"), then each symbol as u16 record length L, L - 8 name bytes, u32 data
// offset, u32 data length; its one texture is the library path with "png" for
// "swl". Version 3: a symbol count and the same symbol records, then a u16 texture
// count and per texture a u16 (not interpreted), a u16 name length and the name,
// joined to the library's folder. At a symbol's data offset stand a 4-byte tag and
// data-length bytes of record, read by the tag's factory (Flash/swl/
// SwlSymbolFactories.h) on the symbol's first use.
//
// Every count, length and offset of the directory is checked against the file
// before anything is allocated or looped over: a directory that does not fit the
// file gives no library. A library lives as CGCRef<CSwlLibrary2> or
// CGCRef<CSwlLibrary3> (Flash/core/CGCRef.h), by reference count alone.
// Main thread only. Depends on ISwlLibrary, CByteSequence, the tag registries, the
// prototype interfaces and the log.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Flash/core/FlashTextureEntry.h"
#include "Flash/core/ISwlLibrary.h"
#include "Flash/swl/CByteSequence.h"
#include "Flash/swl/SwlSymbolFactories.h"

// Joins a folder and a name as path components: a backslash goes between them
// unless the folder is empty or ends in '/', '\' or ':', or the name begins with
// '/' or '\'.
std::string JoinSwlPath(const std::string& folder, const std::string& name);

// Opens the library file at path (".swl" included). Null for a version other than
// 2 and 3 (no message) and for a damaged header or directory (an ERROR naming the
// file). A missing file throws std::runtime_error("File not found: " + path). The
// new library's count is 0: the caller takes the first reference.
ISwlLibrary* OpenSwlLibrary(const std::string& path, const SwlTextureCallback& textures);

// What both library versions share: the directory, the reader, symbol lookup and
// the four library operations.
class SwlLibrary : public ISwlLibrary {
public:
    using Directory = std::map<std::string, SwlDirectoryEntry>;

    IFlashDisplayObject* createObject(const std::string& name) override;
    bool hasSymbol(const std::string& name) override;
    int getMemoryUsage() override;
    void dumpAliveSymbols() override;
    // A library refers to no collected object.
    void markChildren() override {}

    // The symbol's prototype, read from the file when none is alive; null for an
    // unknown name, an unknown tag (a warning) or a record that cannot be read or
    // runs past the symbol's end (an ERROR naming library and symbol). A prototype
    // just read has count 0: the caller takes the first reference.
    IPrototype* getSymbolPrototype(const std::string& name);

    // False when the directory did not fit the file.
    bool isOpen() const { return _open; }
    int getVersion() const { return _version; }
    const std::string& getPath() const { return _reader->path(); }
    const Directory& getDirectory() const { return _directory; }

    ~SwlLibrary() override;

protected:
    SwlLibrary(const CByteSequence& reader, int version);

    // Reads count symbol records into the directory (the first of two equal names
    // stays); false when they cannot all be read or one points past the file.
    bool readSymbolRecords(uint32_t count);

    Directory _directory;
    std::unique_ptr<CByteSequence> _reader;
    int _version;
    bool _open = false;
};

class CSwlLibrary2 : public SwlLibrary {
public:
    // Reads the directory from the reader's place (just after the header) and,
    // when it fits the file, loads the library's texture through the callback.
    CSwlLibrary2(const CByteSequence& reader, const SwlTextureCallback& textures);

    // The library's one texture (null when the directory failed).
    FlashTextureEntry* getTexture() const { return _texture; }

private:
    bool readDirectory();

    FlashTextureEntry* _texture = nullptr;
};

class CSwlLibrary3 : public SwlLibrary {
public:
    // Reads the directory and the texture names and, when they fit the file, loads
    // the textures through the callback in file order.
    CSwlLibrary3(const CByteSequence& reader, const SwlTextureCallback& textures);

    // The texture of a number in file order; null for a negative or unknown number.
    FlashTextureEntry* getTexture(int number) const;
    size_t getTextureCount() const { return _textures.size(); }

private:
    bool readDirectory(std::vector<std::string>& textureNames);

    std::vector<FlashTextureEntry*> _textures;
};

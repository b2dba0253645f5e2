/*
 * Opens SWL symbol libraries and turns their directory entries into prototypes on demand.
 * OpenSwlLibrary reads the header version and builds a version-2 or version-3 library. That
 * library's constructor reads the directory through the shared readSymbolRecords and then resolves
 * its textures through the caller's callback. Later, getSymbolPrototype seeks to a symbol's
 * record, picks a reader from the tag table for the library's version, and hands it the entry's
 * prototype slot; a slot that is already filled is returned at once. Each entry also carries a
 * memory figure, which getMemoryUsage sums while the prototype is alive.
 */
#include "Flash/swl/SwlLibrary.h"

#include <cstring>

#include <boost/intrusive_ptr.hpp>

#include "Core/Log.h"
#include "Flash/core/CGCRef.h"

namespace {

// The smallest symbol record of a directory: u16 length, no name, two u32.
constexpr uint64_t kSmallestSwlSymbolRecord = 2 + 4 + 4;
// The smallest texture record of a version-3 directory: two u16, no name.
constexpr uint64_t kSmallestSwlTextureRecord = 2 + 2;
// The name that the first record of a version-2 directory must carry, compared over its 8
// characters without the terminator.
constexpr char kSwlDynamicName[] = "$dynamic";

// The tag as text for a message: bytes outside printable ASCII become '?'.
std::string PrintableSwlTag(const char (&tag)[4]) {
    std::string text(tag, 4);
    // Zero and other control bytes become '?' too, so a tag of a, b, zero, c prints as "ab?c".
    for (char& c : text) {
        if (c < 0x20 || c > 0x7e) {
            c = '?';
        }
    }
    return text;
}

// The library path without its last component ('/' and '\' both separate).
std::string SwlLibraryFolder(const std::string& path) {
    // "gfx/ui/menu.swl" gives "gfx/ui"; a bare "menu.swl" gives an empty folder, which JoinSwlPath
    // treats as no folder.
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

}  // namespace

// Joins without doubling or dropping a separator: "gfx" and "t.png" give "gfx\t.png", "gfx/" and
// "t.png" give "gfx/t.png", and a drive prefix such as "C:" is joined directly as "C:t.png".
std::string JoinSwlPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    const char last = folder.back();
    const bool folderEnds = last == '/' || last == '\\' || last == ':';
    const bool nameStarts = !name.empty() && (name[0] == '/' || name[0] == '\\');
    return folderEnds || nameStarts ? folder + name : folder + "\\" + name;
}

// Returns a library the caller owns, or nullptr in three cases: the header is short, the version
// is neither 2 nor 3 (no message is written), or the directory failed to read. The first header
// word is read only to step past it.
ISwlLibrary* OpenSwlLibrary(const std::string& path, const SwlTextureCallback& textures) {
    CByteSequence reader(path);
    uint32_t unused = 0;
    uint32_t version = 0;
    if (!reader.readU32(unused) || !reader.readU32(version)) {
        WriteError("SWL library " + path + " is too short for its header");
        return nullptr;
    }
    // The unique_ptr deletes a half-opened library on each early return; release hands it over
    // only once it is open.
    std::unique_ptr<SwlLibrary> library;
    if (version == 2) {
        library.reset(new CGCRef<CSwlLibrary2>(reader, textures));
    } else if (version == 3) {
        library.reset(new CGCRef<CSwlLibrary3>(reader, textures));
    } else {
        return nullptr;
    }
    if (!library->isOpen()) {
        WriteError("SWL library " + path + " has a directory that does not fit the file");
        return nullptr;
    }
    return library.release();
}

// ---------------------------------------------------------------------------------
// SwlLibrary

SwlLibrary::SwlLibrary(const CByteSequence& reader, int version)
    : _reader(reader.clone()), _version(version) {}

SwlLibrary::~SwlLibrary() = default;

// Each record is a u16 length, a name, a u32 data offset and a u32 data length, where the length
// counts the name plus the two u32 values, so a length of 14 means a 6-byte name. Any short read,
// a length below 8, or data whose tag and body would end past the file fails the whole directory.
bool SwlLibrary::readSymbolRecords(uint32_t count) {
    // Rejects an impossible count before looping: each record needs at least 10 bytes, so 1000
    // records need 10000 bytes left. The product is 64-bit, so a large count does not wrap.
    if (count * kSmallestSwlSymbolRecord > _reader->remaining()) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t recordLength = 0;
        if (!_reader->readU16(recordLength) || recordLength < 8 ||
            recordLength > _reader->remaining()) {
            return false;
        }
        std::string name(recordLength - 8u, '\0');
        SwlDirectoryEntry entry;
        if (_reader->readBytes(&name[0], static_cast<uint32_t>(name.size())) != name.size() ||
            !_reader->readU32(entry.dataOffset) || !_reader->readU32(entry.dataLength)) {
            return false;
        }
        // The 4 is the tag read before the body: offset 100 with length 20 ends at 124, which must
        // not pass the file size.
        const uint64_t end = uint64_t(entry.dataOffset) + 4u + entry.dataLength;
        if (end > _reader->fileSize()) {
            return false;
        }
        _directory.emplace(std::move(name), entry);
    }
    return true;
}

// The factory gets the record's end so it can stop there. A prototype that reads past that end is
// discarded, and any failure zeroes the entry's memory figure.
IPrototype* SwlLibrary::getSymbolPrototype(const std::string& name) {
    auto found = _directory.find(name);
    if (found == _directory.end()) {
        return nullptr;
    }
    SwlDirectoryEntry& entry = found->second;
    if (entry.prototype != nullptr) {
        return entry.prototype;
    }
    const std::string where = "SWL library " + getPath() + ", symbol '" + name + "'";
    char tag[4] = {};
    if (!_reader->seek(entry.dataOffset) || !_reader->readRecord(tag, sizeof(tag))) {
        WriteError(where + ": its tag cannot be read");
        return nullptr;
    }
    // Each library version has its own tag table.
    const SwlSymbolFactoryMap& factories =
        _version == 2 ? Swl2SymbolFactories() : Swl3SymbolFactories();
    auto factory = factories.find(std::string(tag, sizeof(tag)));
    if (factory == factories.end()) {
        WriteWarning(where + ": unknown tag '" + PrintableSwlTag(tag) + "'");
        return nullptr;
    }
    // The directory checked that the end lies within the file.
    const uint32_t endOffset = entry.dataOffset + 4u + entry.dataLength;
    IPrototype* prototype = factory->second(*this, *_reader, endOffset, name, entry);
    // A reader that went past the end overran the record's declared length, so its result is
    // discarded.
    if (prototype != nullptr && _reader->tell() > endOffset) {
        // Dropping the only reference destroys it and clears its slot.
        boost::intrusive_ptr<IGCRef> dropped(prototype);
        prototype = nullptr;
    }
    if (prototype == nullptr) {
        entry.memoryUsage = 0;
        WriteError(where + ": its record cannot be read");
    }
    return prototype;
}

// Returns nullptr for an unknown or unreadable symbol, or when the instance is not a display
// object.
IFlashDisplayObject* SwlLibrary::createObject(const std::string& name) {
    IPrototype* prototype = getSymbolPrototype(name);
    if (prototype == nullptr) {
        return nullptr;
    }
    // Held across instancing, so that a prototype nobody takes goes again.
    boost::intrusive_ptr<IGCRef> hold(prototype);
    IFlashUnknown* made = prototype->createInstance();
    return made != nullptr ? made->asDisplayObject() : nullptr;
}

bool SwlLibrary::hasSymbol(const std::string& name) {
    return _directory.count(name) != 0;
}

// Only entries whose prototype is alive count, so a dropped prototype stops counting without its
// figure being reset.
int SwlLibrary::getMemoryUsage() {
    int total = 0;
    for (const auto& symbol : _directory) {
        if (symbol.second.prototype != nullptr) {
            total += symbol.second.memoryUsage;
        }
    }
    return total;
}

// Logs each alive prototype with its reference count, skipping names that begin with '$'; an empty
// name is still logged.
void SwlLibrary::dumpAliveSymbols() {
    for (const auto& symbol : _directory) {
        const IPrototype* prototype = symbol.second.prototype;
        if (prototype != nullptr && (symbol.first.empty() || symbol.first[0] != '$')) {
            WriteMessage("Alive " + std::to_string(prototype->getRefCount()) + " dynamic symbol " +
                         symbol.first);
        }
    }
}

// ---------------------------------------------------------------------------------
// CSwlLibrary2

CSwlLibrary2::CSwlLibrary2(const CByteSequence& reader, const SwlTextureCallback& textures)
    : SwlLibrary(reader, 2) {
    _open = readDirectory();
    // When the directory fails, isOpen reports false and no texture is requested.
    if (!_open) {
        return;
    }
    const std::string& path = getPath();
    const size_t dot = path.rfind('.');
    // The texture sits beside the library with its extension replaced: "ui/menu.swl" gives
    // "ui/menu.png", and "ui/menu" gives "ui/menu.png".
    const std::string texturePath =
        dot == std::string::npos ? path + ".png" : path.substr(0, dot + 1) + "png";
    _texture = &textures(texturePath);
}

// The first record is only a u16 length and a name, with no offsets. It must be exactly "$dynamic"
// for the remaining count-1 records to be read. A count of 0, or any other first name, leaves an
// open library with no symbols.
bool CSwlLibrary2::readDirectory() {
    uint32_t count = 0;
    if (!_reader->readU32(count)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    uint16_t firstLength = 0;
    if (!_reader->readU16(firstLength) || firstLength > _reader->remaining()) {
        return false;
    }
    std::string first(firstLength, '\0');
    if (_reader->readBytes(&first[0], firstLength) != firstLength) {
        return false;
    }
    if (first.size() != 8 || std::memcmp(first.data(), kSwlDynamicName, 8) != 0) {
        // Not a directory this reader knows: the library has no symbols.
        return true;
    }
    return readSymbolRecords(count - 1);
}

// ---------------------------------------------------------------------------------
// CSwlLibrary3

CSwlLibrary3::CSwlLibrary3(const CByteSequence& reader, const SwlTextureCallback& textures)
    : SwlLibrary(reader, 3) {
    // Texture names come back in directory order and are resolved against the library's folder, so
    // texture number n in a symbol means the nth name.
    std::vector<std::string> names;
    _open = readDirectory(names);
    if (!_open) {
        return;
    }
    const std::string folder = SwlLibraryFolder(getPath());
    _textures.reserve(names.size());
    for (const std::string& name : names) {
        _textures.push_back(&textures(JoinSwlPath(folder, name)));
    }
}

// After the symbol records comes a u16 texture count, then texture records, each a skipped u16, a
// u16 length and a name.
bool CSwlLibrary3::readDirectory(std::vector<std::string>& textureNames) {
    uint32_t count = 0;
    // The extra 2 bytes are the u16 texture count that must still follow even the smallest symbol
    // records.
    if (!_reader->readU32(count) || count * kSmallestSwlSymbolRecord + 2u > _reader->remaining() ||
        !readSymbolRecords(count)) {
        return false;
    }
    uint16_t textureCount = 0;
    if (!_reader->readU16(textureCount) ||
        textureCount * kSmallestSwlTextureRecord > _reader->remaining()) {
        return false;
    }
    textureNames.reserve(textureCount);
    for (uint16_t i = 0; i < textureCount; ++i) {
        uint16_t unused = 0;
        uint16_t length = 0;
        if (!_reader->readU16(unused) || !_reader->readU16(length) ||
            length > _reader->remaining()) {
            return false;
        }
        std::string name(length, '\0');
        if (_reader->readBytes(&name[0], length) != length) {
            return false;
        }
        textureNames.push_back(std::move(name));
    }
    return true;
}

// Negative or past-the-end numbers give nullptr, so a symbol with texture number -1 has no
// texture.
FlashTextureEntry* CSwlLibrary3::getTexture(int number) const {
    if (number < 0 || static_cast<size_t>(number) >= _textures.size()) {
        return nullptr;
    }
    return _textures[number];
}

// The tag registries of SWL symbols: for each library version, a map from the
// 4-character tag that stands at a symbol's data offset to the plain function that
// reads such a symbol and builds its prototype.
//
// A factory is called with the library, its reader standing just after the tag,
// the symbol's end offset (data offset + 4 + data length), the symbol's name and
// its directory entry. It reads the record, builds the prototype (which registers
// itself in entry.prototype and holds the library), stores the symbol's memory
// usage in the entry and returns the prototype; it returns null when the record
// cannot be read. The maps start with the rows of the symbol kinds the engine
// reads ("RAST" raster sprites, "MS  " movie clips, "TEXT" text fields); tests may
// add rows of their own.
//
// Built during static set-up; main thread only. Depends on ISwlLibrary and
// CByteSequence.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class CByteSequence;
class IPrototype;
class ISwlLibrary;
struct SwlDirectoryEntry;

using SwlSymbolFactory = IPrototype* (*)(ISwlLibrary& library, CByteSequence& reader,
                                         uint32_t endOffset, const std::string& name,
                                         SwlDirectoryEntry& entry);
using SwlSymbolFactoryMap = std::map<std::string, SwlSymbolFactory>;

SwlSymbolFactoryMap& Swl2SymbolFactories();
SwlSymbolFactoryMap& Swl3SymbolFactories();

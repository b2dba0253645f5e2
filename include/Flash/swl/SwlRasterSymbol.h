// Raster-sprite symbols of SWL libraries: the "RAST" readers of both versions.
//
// Version 2 (40 bytes): u32 grid-record kind (2: a 20-byte grid record follows),
// the texture region x, y, width, height (fractions of the library's texture),
// the rectangle left, top, right, bottom, u16 mask width W and height H; the grid
// record (u32 enabled, left, top, right, bottom); then (W × H + 7) / 8 bytes of
// 1-bit mask. Version 3 (56 bytes, unaligned): s16 texture number (negative: none),
// the region, the rectangle, u32 grid enabled, grid left, top, right, bottom, u16
// mask length M; then M bytes of opacity mask.
//
// Mask data is checked against its record: a version-2 mask that does not lie
// inside the symbol, and a version-3 mask whose width, row count or runs do not
// fit its M bytes (or that has no rows), is dropped with a warning, and the sprite
// has none (it is then hit everywhere in its rectangle).
// Main thread only. Depends on FlashRasterSprite, the tag registries and
// SwlLibrary.
#pragma once

#include <cstdint>
#include <string>

class CByteSequence;
class IPrototype;
class ISwlLibrary;
struct SwlDirectoryEntry;

// The "RAST" factories (see Flash/swl/SwlSymbolFactories.h).
IPrototype* ReadSwl2RasterSymbol(ISwlLibrary& library, CByteSequence& reader, uint32_t endOffset,
                                 const std::string& name, SwlDirectoryEntry& entry);
IPrototype* ReadSwl3RasterSymbol(ISwlLibrary& library, CByteSequence& reader, uint32_t endOffset,
                                 const std::string& name, SwlDirectoryEntry& entry);

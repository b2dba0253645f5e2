// Text-field symbols of SWL libraries: the "TEXT" readers of both versions.
//
// Record (24 bytes): s32 kind K, f32 width, f32 height, u16 font-name length n,
// u16 alignment, f32 font size, u32 colour (version 2 packed as 0xAARRGGBB,
// version 3 the bytes red, green, blue, alpha); then, when K >= 2, the letter
// spacing and, when K >= 3, the line interval (float bits); n + 1 bytes of which the
// first n are the font name; the text, NUL-terminated; padding to 4; u32 effect
// count and the effects, each a u32 length and its bytes padded to 4. Version-2
// effect descriptions carry their colour with red in the third byte and are
// rewritten to the text system's order (red in the lowest byte).
//
// Lengths and counts are checked against the symbol's bytes before anything is
// allocated or looped over; a record that does not fit gives no prototype.
// Main thread only. Depends on FlashText, the tag registries and SwlLibrary.
#pragma once

#include <cstdint>
#include <string>

class CByteSequence;
class IPrototype;
class ISwlLibrary;
struct SwlDirectoryEntry;

// The "TEXT" factories (see Flash/swl/SwlSymbolFactories.h).
IPrototype* ReadSwl2TextSymbol(ISwlLibrary& library, CByteSequence& reader, uint32_t endOffset,
                               const std::string& name, SwlDirectoryEntry& entry);
IPrototype* ReadSwl3TextSymbol(ISwlLibrary& library, CByteSequence& reader, uint32_t endOffset,
                               const std::string& name, SwlDirectoryEntry& entry);

// A version-2 effect description with the number after its first "\"color\":"
// (up to the next ',') read as a 32-bit integer, its lowest and third bytes
// exchanged and written back as an unsigned decimal; unchanged without such a
// number or ','.
std::string RewriteSwl2EffectColor(const std::string& effect);

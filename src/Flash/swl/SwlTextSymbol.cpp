/*
 * Reads text symbols of SWL libraries into FlashText prototypes. The version 2 and version 3
 * readers both call ReadTextSymbol. It allocates the prototype, bound to the library and the
 * directory entry, and fills it through ReadTextRecord; a failed read drops the prototype and
 * returns null. ReadTextRecord checks every variable-length read against endOffset before
 * allocating or copying. The versions differ only in colour byte order, both in the style colour
 * and in the color number inside each effect string, which RewriteSwl2EffectColor swaps.
 */
#include "Flash/swl/SwlTextSymbol.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Flash/bindings/FlashText.h"
#include "Flash/swl/SwlLibrary.h"

namespace {

// Bytes between the reader position and endOffset, or 0 once the reader is already past it, so the
// subtraction never wraps.
uint32_t TextBytesLeft(const CByteSequence& reader, uint32_t endOffset) {
    return reader.tell() <= endOffset ? endOffset - reader.tell() : 0u;
}

// Reinterprets the raw 32 bits as a float, the form in which the record stores letter spacing and
// line interval.
float TextFloatFromBits(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The fixed part and the rest of the record, read into the text field; false when
// any of it does not fit the symbol.
bool ReadTextRecord(FlashText& text, CByteSequence& reader, uint32_t endOffset, int version) {
    int32_t kind = 0;
    float width = 0.0f;
    float height = 0.0f;
    uint16_t nameLength = 0;
    uint16_t align = 0;
    float size = 0.0f;
    uint8_t colour[4] = {};
    // The fixed part, in file order: kind, width, height, face name length, alignment, size and
    // four colour bytes; any short read fails the whole record.
    if (!reader.readS32(kind) || !reader.readF32(width) || !reader.readF32(height) ||
        !reader.readU16(nameLength) || !reader.readU16(align) || !reader.readF32(size) ||
        !reader.readRecord(colour, sizeof(colour))) {
        return false;
    }
    text.setWidth(width);
    text.setHeight(height);
    TextStyle& style = text.getStyle();
    style.align = align;
    if (version == 2) {
        // Little-endian 0xAARRGGBB: blue, green, red, alpha in file order.
        style.color = Color(colour[2], colour[1], colour[0], colour[3]);
    } else {
        // Other versions pass the four bytes to Color in file order.
        style.color = Color(colour[0], colour[1], colour[2], colour[3]);
    }
    // Defaults for fields the record may leave out: kind 2 and up adds letter spacing, and kind 3
    // and up adds line interval.
    style.lineInterval = 0.0f;
    style.spaceWidth = 1.0f;
    style.size = size;
    style.letterSpacing = 0.0f;
    uint32_t bits = 0;
    if (kind >= 2) {
        if (!reader.readU32(bits)) {
            return false;
        }
        style.letterSpacing = TextFloatFromBits(bits);
    }
    if (kind >= 3) {
        if (!reader.readU32(bits)) {
            return false;
        }
        style.lineInterval = TextFloatFromBits(bits);
    }
    // The face name is nameLength bytes plus one terminator byte. It is checked against the
    // remaining bytes before the string is allocated, so an oversized length fails instead of
    // reading beyond the symbol.
    if (static_cast<uint32_t>(nameLength) + 1u > TextBytesLeft(reader, endOffset)) {
        return false;
    }
    std::string face(nameLength + 1u, '\0');
    if (reader.readBytes(&face[0], nameLength + 1u) != nameLength + 1u) {
        return false;
    }
    // Drops the terminator byte read above, leaving exactly nameLength characters.
    face.resize(nameLength);
    style.face = face;

    std::string content;
    // The content string is followed by padding, and the position must still be at or before
    // endOffset afterwards.
    if (!reader.readString(content) || !reader.skipPadding() || reader.tell() > endOffset) {
        return false;
    }
    text.setText(content);

    // Example: with 40 bytes left after the count, at most 10 effects are accepted.
    uint32_t effectCount = 0;
    // An effect takes at least its 4-byte length.
    if (!reader.readU32(effectCount) || effectCount > TextBytesLeft(reader, endOffset) / 4u) {
        return false;
    }
    for (uint32_t i = 0; i < effectCount; ++i) {
        uint32_t length = 0;
        // Each effect is a length-prefixed string followed by padding, and its length is checked
        // against the remaining bytes before the buffer is allocated.
        if (!reader.readU32(length) || length > TextBytesLeft(reader, endOffset)) {
            return false;
        }
        std::string effect(length, '\0');
        if (reader.readBytes(&effect[0], length) != length || !reader.skipPadding() ||
            reader.tell() > endOffset) {
            return false;
        }
        // Version 2 effects get their color number byte-swapped so that they match the version 3
        // layout.
        style.effects.push_back(version == 2 ? RewriteSwl2EffectColor(effect) : effect);
    }
    return true;
}

IPrototype* ReadTextSymbol(ISwlLibrary& library, CByteSequence& reader, uint32_t endOffset,
                           SwlDirectoryEntry& entry, int version) {
    // The prototype is bound to the library and to the entry's prototype slot.
    auto* text = new CPrototypeWeak<FlashText>(SwlSymbolBinding{&library, &entry.prototype});
    if (!ReadTextRecord(*text, reader, endOffset, version)) {
        // Count 0: taking and dropping a reference destroys it and clears its slot.
        boost::intrusive_ptr<IGCRef> dropped(GCRefOf(text));
        return nullptr;
    }
    // A fixed memory figure recorded for every text symbol that reads successfully.
    entry.memoryUsage = 244;
    return static_cast<IPrototype*>(text);
}

}  // namespace

// Finds the first "color": key, takes the text up to the next comma, trims blanks, parses it as a
// decimal number and swaps its lowest and third bytes. Example: 0x11223344 becomes 0x11443322. The
// string comes back unchanged when the key or a following comma is missing.
std::string RewriteSwl2EffectColor(const std::string& effect) {
    static const std::string kKey = "\"color\":";
    const size_t key = effect.find(kKey);
    if (key == std::string::npos) {
        return effect;
    }
    const size_t start = key + kKey.size();
    const size_t comma = effect.find(',', start);
    if (comma == std::string::npos) {
        return effect;
    }
    std::string number = effect.substr(start, comma - start);
    const char* blanks = " \t\r\n";
    const size_t first = number.find_first_not_of(blanks);
    const size_t last = number.find_last_not_of(blanks);
    // An all-blank number becomes empty, which strtoll reads as 0.
    number = first == std::string::npos ? std::string() : number.substr(first, last - first + 1);
    const uint32_t value = static_cast<uint32_t>(std::strtoll(number.c_str(), nullptr, 10));
    const uint32_t swapped =
        (value & 0xff00ff00u) | ((value & 0xffu) << 16) | ((value >> 16) & 0xffu);
    // Everything from the comma on is kept, so only the number text changes.
    return effect.substr(0, start) + std::to_string(swapped) + effect.substr(comma);
}

// The unnamed string parameter is not used by either reader.
IPrototype* ReadSwl2TextSymbol(ISwlLibrary& library, CByteSequence& reader, uint32_t endOffset,
                               const std::string&, SwlDirectoryEntry& entry) {
    return ReadTextSymbol(library, reader, endOffset, entry, 2);
}

IPrototype* ReadSwl3TextSymbol(ISwlLibrary& library, CByteSequence& reader, uint32_t endOffset,
                               const std::string&, SwlDirectoryEntry& entry) {
    return ReadTextSymbol(library, reader, endOffset, entry, 3);
}

/*
 * Builds SWL library files as bytes for the tests: a header, a directory of named symbols, a
 * texture table in versions other than 2, and then each symbol's tag and record at 4-byte-aligned
 * offsets, plus optional trailing bytes. Any optional spec field that is set replaces the computed
 * count, length or offset, so tests can also write inconsistent files. The record builders produce
 * the bodies of test, clip, raster and text symbols, and the helpers make opacity masks, PNG data
 * and files on disk. All integers are written little-endian.
 */
#include "SwlWriter.h"

#include <png.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <stdexcept>

#include "Support/PngEncoder.h"

namespace swltest {

namespace {

void PutU16(std::vector<uint8_t>& out, uint32_t value) {
    // Low byte first, and only the low 16 bits are kept: 0x1234 gives 34 12.
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    // The low half goes first, which makes the whole value little-endian.
    PutU16(out, value & 0xffff);
    PutU16(out, value >> 16);
}

void PutText(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

void PutF32(std::vector<uint8_t>& out, float value) {
    uint32_t bits = 0;
    // memcpy copies the float's bit pattern unchanged into an integer of the same size.
    std::memcpy(&bits, &value, sizeof(bits));
    PutU32(out, bits);
}

void PadTo4(std::vector<uint8_t>& out) {
    // Padding uses a filler byte until the size is a multiple of 4; a size already aligned gets
    // nothing.
    while (out.size() % 4 != 0) {
        out.push_back(0xee);
    }
}

}  // namespace

std::vector<uint8_t> WriteSwl(const SwlFileSpec& spec) {
    std::vector<uint8_t> out;
    PutU32(out, 0x4c575321);
    PutU32(out, spec.version);
    // Version 2 has a first name in the header and no texture table; every other version has the
    // table.
    const bool v2 = spec.version == 2;
    // The default count is the number of symbols, plus one for version 2.
    PutU32(out, spec.symbolCount ? *spec.symbolCount
                                 : static_cast<uint32_t>(spec.symbols.size() + (v2 ? 1 : 0)));
    if (v2) {
        PutU16(out, static_cast<uint32_t>(spec.firstName.size()));
        PutText(out, spec.firstName);
    }
    // The directory's size is known before the data offsets are.
    size_t directoryEnd = out.size();
    for (const SwlSymbolSpec& symbol : spec.symbols) {
        // Each entry is a 2-byte length, the name, then two u32 fields (offset and length), which
        // makes the 8.
        directoryEnd += 2 + symbol.name.size() + 8;
    }
    if (!v2) {
        // 2 bytes for the texture count, and 4 bytes of two u16 fields plus the name for each
        // texture.
        directoryEnd += 2;
        for (const std::string& texture : spec.textures) {
            directoryEnd += 4 + texture.size();
        }
    }
    std::vector<uint8_t> data;
    // Rounded up to 4: a directory ending at 21 puts the data at 24.
    size_t dataStart = (directoryEnd + 3) / 4 * 4;
    std::vector<uint32_t> offsets;
    for (const SwlSymbolSpec& symbol : spec.symbols) {
        // Offsets count from the start of the file and point at the symbol's tag.
        offsets.push_back(static_cast<uint32_t>(dataStart + data.size()));
        // The tag comes before the record, but the default length below counts only the record.
        PutText(data, symbol.tag);
        data.insert(data.end(), symbol.record.begin(), symbol.record.end());
        PadTo4(data);
    }
    for (size_t i = 0; i < spec.symbols.size(); ++i) {
        const SwlSymbolSpec& symbol = spec.symbols[i];
        // The default value of the entry's length field is the name's size plus 8.
        PutU16(out, symbol.recordLength ? *symbol.recordLength
                                        : static_cast<uint32_t>(symbol.name.size() + 8));
        PutText(out, symbol.name);
        PutU32(out, symbol.offset ? *symbol.offset : offsets[i]);
        PutU32(out, symbol.length ? *symbol.length : static_cast<uint32_t>(symbol.record.size()));
    }
    if (!v2) {
        PutU16(out, spec.textureCount ? *spec.textureCount
                                      : static_cast<uint32_t>(spec.textures.size()));
        for (const std::string& texture : spec.textures) {
            // A fixed u16 is written before each texture's name length.
            PutU16(out, 0x7777);
            PutU16(out, static_cast<uint32_t>(texture.size()));
            PutText(out, texture);
        }
    }
    // The directory written has exactly the bytes counted above, so this padding brings out to
    // dataStart.
    PadTo4(out);
    out.insert(out.end(), data.begin(), data.end());
    // The extra bytes follow the data and are counted in no header field.
    out.insert(out.end(), spec.extra.begin(), spec.extra.end());
    return out;
}

// The layout ReadTestSymbol expects: label "ab" gives 4 + 2 + 1 = 7 bytes, padded to 8, then the
// marker, 12 in all.
std::vector<uint8_t> TestSymbolRecord(uint32_t width, const std::string& label) {
    std::vector<uint8_t> out;
    PutU32(out, width);
    PutText(out, label);
    out.push_back(0);
    PadTo4(out);
    PutU32(out, 0x4d41524b);
    return out;
}

std::vector<uint8_t> ClipSymbolRecord(const ClipRecordSpec& clip) {
    std::vector<uint8_t> out;
    PutText(out, clip.word.substr(0, 4));
    // The word is cut or space-padded to exactly 4 bytes: "ab" becomes "ab  ".
    out.resize(4, ' ');
    PutU32(out, clip.frames);
    PutU32(out, clip.labelCount.value_or(static_cast<uint32_t>(clip.labels.size())));
    for (const auto& label : clip.labels) {
        PutU32(out, label.first);
        // Each label is NUL-terminated and padded to 4 after its frame number.
        PutText(out, label.second);
        out.push_back(0);
        PadTo4(out);
    }
    PutU32(out, clip.childCount.value_or(static_cast<uint32_t>(clip.children.size())));
    for (const auto& child : clip.children) {
        // A child is two NUL-terminated strings, padded to 4 once after both.
        PutText(out, child.first);
        out.push_back(0);
        PutText(out, child.second);
        out.push_back(0);
        PadTo4(out);
    }
    out.insert(out.end(), clip.decoderData.begin(), clip.decoderData.end());
    return out;
}

std::vector<uint8_t> RasterSymbolRecord(const RasterRecordSpec& raster, uint32_t version) {
    std::vector<uint8_t> out;
    // Version 2 starts with the grid kind; other versions start with a 16-bit texture index.
    if (version == 2) {
        PutU32(out, raster.gridKind);
    } else {
        PutU16(out, static_cast<uint16_t>(raster.texture));
    }
    for (float value : raster.region) {
        PutF32(out, value);
    }
    for (float value : raster.rect) {
        PutF32(out, value);
    }
    if (version == 2) {
        PutU16(out, raster.maskWidth);
        PutU16(out, raster.maskHeight);
    }
    // Other versions always carry the grid; version 2 carries it only when the grid kind is 2.
    if (version != 2 || raster.gridKind == 2) {
        PutU32(out, raster.gridEnabled);
        for (float value : raster.grid) {
            PutF32(out, value);
        }
    }
    if (version != 2) {
        PutU16(out, raster.maskLength.value_or(static_cast<uint16_t>(raster.mask.size())));
    }
    // The mask bytes always follow, but only versions other than 2 write their length first.
    out.insert(out.end(), raster.mask.begin(), raster.mask.end());
    return out;
}

std::vector<uint8_t> TextSymbolRecord(const TextRecordSpec& text) {
    std::vector<uint8_t> out;
    PutU32(out, static_cast<uint32_t>(text.kind));
    PutF32(out, text.width);
    PutF32(out, text.height);
    // The font's length comes here, among the fixed fields; the font text itself follows them.
    PutU16(out, text.fontLength.value_or(static_cast<uint16_t>(text.font.size())));
    PutU16(out, text.align);
    PutF32(out, text.size);
    PutU32(out, text.colour);
    // Letter spacing is present from kind 2 and line interval from kind 3, so kind 3 has both.
    if (text.kind >= 2) {
        PutF32(out, text.letterSpacing);
    }
    if (text.kind >= 3) {
        PutF32(out, text.lineInterval);
    }
    PutText(out, text.font);
    out.push_back(0);
    PutText(out, text.text);
    out.push_back(0);
    PadTo4(out);
    PutU32(out, text.effectCount.value_or(static_cast<uint32_t>(text.effects.size())));
    for (const std::string& effect : text.effects) {
        // The effectLength override replaces the length field of every effect alike.
        PutU32(out, text.effectLength.value_or(static_cast<uint32_t>(effect.size())));
        PutText(out, effect);
        PadTo4(out);
    }
    return out;
}

std::vector<uint8_t> OpacityMaskBytes(uint16_t width, const std::vector<OpacityMaskRow>& rows) {
    std::vector<uint8_t> out;
    PutU16(out, width);
    // Width, then the row count, then for each row its run count followed by the pairs of each
    // run.
    PutU16(out, static_cast<uint32_t>(rows.size()));
    for (const OpacityMaskRow& row : rows) {
        PutU16(out, static_cast<uint32_t>(row.size()));
        for (const auto& run : row) {
            PutU16(out, run.first);
            PutU16(out, run.second);
        }
    }
    return out;
}

std::vector<uint8_t> SmallPng(int width, int height) {
    // Every byte is 0xff, so every RGBA pixel is opaque white.
    return RgbaPng(width, height,
                   std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 0xff));
}

std::vector<uint8_t> RgbaPng(int width, int height, const std::vector<uint8_t>& pixels) {
    testsupport::PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colorType = PNG_COLOR_TYPE_RGBA;
    picture.rows = pixels;
    return testsupport::EncodePng(picture);
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path file(path);
    // Missing parent folders are created first so the stream can open.
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path());
    }
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    // One check after the write catches both a failed open and a failed write.
    if (!stream) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace swltest

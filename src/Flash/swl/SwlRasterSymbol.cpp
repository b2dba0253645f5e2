/*
 * Reads raster sprite symbols of both library versions into sprite prototypes, each with a
 * texture, a rectangle, texture coordinates, an optional nine-slice grid and an optional hit mask.
 * Version 2 takes the library's single texture and a bit mask sized by its width and height.
 * Version 3 picks a texture by number and builds an opacity mask from a length-prefixed block of
 * bytes. A mask that does not fit is warned about and left out, a short read discards the sprite,
 * and the entry's memory figure counts only a kept mask.
 */
#include "Flash/swl/SwlRasterSymbol.h"

#include <exception>
#include <memory>
#include <vector>

#include "Core/Log.h"
#include "Flash/core/FlashRasterSprite.h"
#include "Flash/swl/SwlLibrary.h"
#include "Utils/OpacityMask.h"

namespace {

// The fields both versions share.
struct RasterRecordFields {
    float regionX = 0.0f, regionY = 0.0f, regionWidth = 0.0f, regionHeight = 0.0f;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    uint32_t gridEnabled = 0;
    float gridLeft = 0.0f, gridTop = 0.0f, gridRight = 0.0f, gridBottom = 0.0f;
};

// All f32, in record order: region x, y, width, height, then the rectangle's left, top, right,
// bottom.
bool ReadRasterRegionAndRect(CByteSequence& reader, RasterRecordFields& f) {
    return reader.readF32(f.regionX) && reader.readF32(f.regionY) &&
           reader.readF32(f.regionWidth) && reader.readF32(f.regionHeight) &&
           reader.readF32(f.left) && reader.readF32(f.top) && reader.readF32(f.right) &&
           reader.readF32(f.bottom);
}

bool ReadRasterGrid(CByteSequence& reader, RasterRecordFields& f) {
    return reader.readU32(f.gridEnabled) && reader.readF32(f.gridLeft) &&
           reader.readF32(f.gridTop) && reader.readF32(f.gridRight) && reader.readF32(f.gridBottom);
}

// Geometry, texture coordinates and grid of a sprite whose texture is set.
void ApplyRasterFields(FlashRasterSpriteBase& sprite, const RasterRecordFields& f, bool grid) {
    // The record stores edges while the sprite takes a size: left 10 and right 50 give width 40.
    sprite.setRect(f.left, f.top, f.right - f.left, f.bottom - f.top);
    sprite.setTexCoordsFromRegion(f.regionX, f.regionY, f.regionWidth, f.regionHeight);
    // The grid applies only when the caller read one and its flag is nonzero.
    if (grid && f.gridEnabled != 0) {
        sprite.setSlice9Grid(f.gridLeft, f.gridTop, f.gridRight, f.gridBottom);
    }
}

std::string RasterSymbolPlace(ISwlLibrary& library, const std::string& name) {
    auto* swl = dynamic_cast<SwlLibrary*>(&library);
    return "SWL library " + (swl != nullptr ? swl->getPath() : std::string("?")) + ", symbol '" +
           name + "'";
}

// A prototype just built has count 0; taking and dropping a reference destroys it
// and clears its directory slot.
void DropRasterPrototype(IGCRef* prototype) {
    boost::intrusive_ptr<IGCRef> dropped(prototype);
}

// Clamps to 0 once the reader is past the end, so the subtraction cannot wrap.
uint32_t RasterBytesLeft(const CByteSequence& reader, uint32_t endOffset) {
    return reader.tell() <= endOffset ? endOffset - reader.tell() : 0u;
}

}  // namespace

// Record: u32 kind, region and rectangle, u16 mask width and height, a grid only for kind 2, then
// the mask bits.
IPrototype* ReadSwl2RasterSymbol(ISwlLibrary& library, CByteSequence& reader, uint32_t endOffset,
                                 const std::string& name, SwlDirectoryEntry& entry) {
    uint32_t kind = 0;
    RasterRecordFields f;
    uint16_t maskWidth = 0;
    uint16_t maskHeight = 0;
    if (!reader.readU32(kind) || !ReadRasterRegionAndRect(reader, f) ||
        !reader.readU16(maskWidth) || !reader.readU16(maskHeight)) {
        return nullptr;
    }
    if (kind == 2 && !ReadRasterGrid(reader, f)) {
        return nullptr;
    }
    auto* sprite =
        new CPrototypeWeak<FlashRasterSpriteHitMask2>(SwlSymbolBinding{&library, &entry.prototype});
    // A library that is not version 2 leaves the sprite without a texture.
    auto* swl2 = dynamic_cast<CSwlLibrary2*>(&library);
    sprite->setTextureEntry(swl2 != nullptr ? swl2->getTexture() : nullptr);
    ApplyRasterFields(*sprite, f, kind == 2);

    // One bit per pixel, rounded up: a 10 by 3 mask is 30 bits, so 4 bytes.
    const uint64_t maskBytes = (static_cast<uint64_t>(maskWidth) * maskHeight + 7u) / 8u;
    uint64_t keptBytes = 0;
    if (maskBytes != 0) {
        // A mask that does not fit is neither read nor skipped; the sprite is still returned,
        // without a mask.
        if (maskBytes > RasterBytesLeft(reader, endOffset)) {
            WriteWarning(RasterSymbolPlace(library, name) + ": its hit mask of " +
                         std::to_string(maskBytes) +
                         " bytes does not fit the symbol; the sprite has none");
        } else {
            auto bits = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(maskBytes));
            if (reader.readBytes(bits->data(), static_cast<uint32_t>(maskBytes)) != maskBytes) {
                // The sprite has no other reference yet, so dropping it destroys it before the
                // failure returns.
                DropRasterPrototype(GCRefOf(sprite));
                return nullptr;
            }
            sprite->setMask(std::move(bits), maskWidth, maskHeight);
            keptBytes = maskBytes;
        }
    }
    // Only a kept mask adds to the fixed 188.
    entry.memoryUsage = static_cast<int32_t>(keptBytes + 188u);
    return static_cast<IPrototype*>(sprite);
}

IPrototype* ReadSwl3RasterSymbol(ISwlLibrary& library, CByteSequence& reader, uint32_t endOffset,
                                 const std::string& name, SwlDirectoryEntry& entry) {
    // Signed: -1, or any number past the texture list, gives no texture.
    int16_t textureNumber = -1;
    RasterRecordFields f;
    uint16_t maskLength = 0;
    // Version 3 always stores the grid; its flag decides whether the grid applies.
    if (!reader.readS16(textureNumber) || !ReadRasterRegionAndRect(reader, f) ||
        !ReadRasterGrid(reader, f) || !reader.readU16(maskLength)) {
        return nullptr;
    }
    auto* sprite =
        new CPrototypeWeak<FlashRasterSpriteHitMask3>(SwlSymbolBinding{&library, &entry.prototype});
    auto* swl3 = dynamic_cast<CSwlLibrary3*>(&library);
    sprite->setTextureEntry(swl3 != nullptr ? swl3->getTexture(textureNumber) : nullptr);
    ApplyRasterFields(*sprite, f, true);

    uint32_t keptBytes = 0;
    if (maskLength != 0) {
        if (maskLength > RasterBytesLeft(reader, endOffset)) {
            WriteWarning(RasterSymbolPlace(library, name) + ": its hit mask of " +
                         std::to_string(maskLength) +
                         " bytes does not fit the symbol; the sprite has none");
        } else {
            std::vector<uint8_t> bytes(maskLength);
            if (reader.readBytes(bytes.data(), maskLength) != maskLength) {
                DropRasterPrototype(GCRefOf(sprite));
                return nullptr;
            }
            std::shared_ptr<utils::OpacityMask> mask;
            // Bytes that the mask cannot be built from, whether the constructor throws or the
            // result has no rows, leave the sprite without a mask instead of failing the symbol.
            try {
                mask = std::make_shared<utils::OpacityMask>(bytes);
            } catch (const std::exception&) {
                mask.reset();
            }
            if (mask == nullptr || mask->IsEmpty()) {
                WriteWarning(RasterSymbolPlace(library, name) +
                             ": its hit mask does not fit its bytes or has no rows; the sprite "
                             "has none");
            } else {
                sprite->setMask(std::move(mask));
                keptBytes = maskLength;
            }
        }
    }
    // The same rule as version 2, but with a fixed 180.
    entry.memoryUsage = static_cast<int32_t>(keptBytes) + 180;
    return static_cast<IPrototype*>(sprite);
}

// Finding and decoding image files by name.
//
// Image names carry no fixed format: the loader finds which file exists for the
// name (one extension per format, in the order of the format table
// Render/ImageFormats.h: ".pvrtc", ".webp", ".png", ".jpg", ".dds"; then a
// "_pb.jpg" colour file with an optional "_pa.jpg" alpha file), first through the
// image information table and otherwise by probing the virtual file system and
// then the working directory, and decodes it. Every decoder also has a header-only mode that fills
// an information record. Loads run on the main thread and on worker threads;
// each uses its own streams and buffers.
// Depends on the image, the information table, the file helpers and the virtual
// file system, the log, the checks and the decoders (ImageLoader/).
#pragma once

#include <cstdint>
#include <string>

#include "Render/Image.h"
#include "Render/ImageInfoTable.h"

namespace Render {

// Image types; the values are also the format bits of the information table.
// Each format's bit is given by its row of the format table; the names here are
// for code that speaks of one format.
enum ImageType : uint8_t {
    IT_NONE = 0,
    IT_PNG = FORMAT_PNG,
    IT_JPG = FORMAT_JPG,
    IT_WEBP = FORMAT_WEBP,
    IT_PVRTC = FORMAT_PVRTC,
    IT_DDS = FORMAT_DDS,
};

class ImageLoader {
public:
    // One load of the path into the image (not owned).
    ImageLoader(Image* image, const std::string& path) : _image(image), _path(path) {}

    // Selects the file for the path and decodes it into the image; false (after a
    // report) when no file was found or decoding failed, the image then unchanged.
    bool LoadImage();

    // Finds the file for a name (its extension is ignored): path becomes the file
    // found, alphaPath the alpha file of a JPEG pair or empty. IT_NONE when no file
    // exists; path is then the name without extension.
    static ImageType SelectImageType(std::string& path, std::string& alphaPath);

    // Decoders by file. With an information record only the header is read into
    // it; otherwise the picture is decoded into the image. False after a report.
    static bool LoadPNG(Image* image, const std::string& path, ImageInfo* info = nullptr);
    static bool LoadJPG(Image* image, const std::string& path, ImageInfo* info = nullptr);
    static bool LoadWEBP(Image* image, const std::string& path, ImageInfo* info = nullptr);
    static bool LoadPVRTC(Image* image, const std::string& path, ImageInfo* info = nullptr);
    static bool LoadDDS(Image* image, const std::string& path, ImageInfo* info = nullptr);
    static bool LoadJPGWithMask(Image* image, const std::string& colorPath,
                                const std::string& alphaPath);

    // Pads an uncompressed image with zero bytes to power-of-two sides; rows keep
    // their index.
    static void PadToPowerOfTwo(Image& image);

    // Rebuilds the image information table from "GfxFileInfo.xml". A missing file
    // leaves the table empty; a malformed one is reported and leaves it empty.
    static void ReadGfxFileInfo();

private:
    Image* _image;
    std::string _path;
};

}  // namespace Render

// Choosing the image file for a name, opening it and running its decoder.
#include "Render/ImageLoader.h"

#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Core/Log.h"
#include "File/FileMethods.h"
#include "File/Path.h"
#include "IO/FileStream.h"
#include "IO/Stream.h"
#include "IO/VirtualFileSystem.h"
#include "Render/ImageFormats.h"
#include "Utils/Checks.h"
#include "Utils/Str.h"

namespace Render {

namespace {

// The working-directory fallback only takes relative paths that stay below it;
// anything else would open host files outside the game's folders.
bool StaysInWorkingDirectory(const std::string& path) {
    // Empty and absolute paths never qualify; a relative path is rejected when its canonical form
    // climbs out through a leading ".." with either slash.
    if (path.empty() || Path::IsAbsolute(path)) {
        return false;
    }
    const std::string canonical = Path::Canonicalize(path);
    return !(canonical == ".." || canonical.compare(0, 3, "../") == 0 ||
             canonical.compare(0, 3, "..\\") == 0);
}

bool FileFound(const std::string& path) {
    // The virtual file system is asked first; host files count only for paths that pass
    // StaysInWorkingDirectory.
    return IO::VirtualFileSystem::Instance().FileExists(path) ||
           (StaysInWorkingDirectory(path) && File::NativeFileExists(path));
}

// The file through the virtual file system (localised variant first), else from
// the working directory; null when neither has it.
boost::intrusive_ptr<IO::InputStream> OpenImageFile(const std::string& path) {
    boost::intrusive_ptr<IO::InputStream> stream = File::OpenFile(path, false, false);
    if (stream) {
        return stream;
    }
    if (!StaysInWorkingDirectory(path)) {
        return nullptr;
    }
    // Reached only when the virtual file system has no such file and the path stays below the
    // working directory.
    boost::intrusive_ptr<IO::FileStream> file(
        new IO::FileStream(path, IO::FileStream::kRead, IO::FileStream::kOpenExisting));
    if (!file->IsValid()) {
        return nullptr;
    }
    return file;
}

bool Load(const ImageFormat& format, Image* image, const std::string& path, ImageInfo* info) {
    boost::intrusive_ptr<IO::InputStream> stream = OpenImageFile(path);
    if (!stream) {
        // Only the JPG row has a reader name, so a missing JPG logs an extra line under that name
        // before the halt.
        if (format.readerName != nullptr) {
            WriteError(std::string(format.readerName) + ": file not found - " + path);
        }
        Halt(std::string("ImageLoader::Load") + format.name + ": file not found - " + path);
        return false;
    }
    // With info set, the JPG and PNG decoders fill only size and alpha from the header; with image
    // set they decode the pixels.
    return format.decode(*stream, path, image, info);
}

bool LoadPair(const ImageFormat& format, Image* image, const std::string& colorPath,
              const std::string& alphaPath) {
    boost::intrusive_ptr<IO::InputStream> color = OpenImageFile(colorPath);
    // The alpha file is opened only after the colour file, so when both are missing the colour
    // path is the one reported.
    boost::intrusive_ptr<IO::InputStream> alpha = color ? OpenImageFile(alphaPath) : nullptr;
    if (!color || !alpha) {
        const std::string& missing = color ? alphaPath : colorPath;
        if (format.readerName != nullptr) {
            WriteError(std::string(format.readerName) + ": file not found - " + missing);
        }
        Halt(std::string("ImageLoader::Load") + format.name + "WithMask: file not found - " +
             missing);
        return false;
    }
    return format.decodePair(*color, colorPath, *alpha, alphaPath, image);
}

// The row of a type the loader names; every one of them has a row.
const ImageFormat& FormatOf(ImageType type) {
    const ImageFormat* format = ImageFormats::Find(type);
    // Every type FormatOf is called with has a row in the format table, so a null here stops in
    // the Assert.
    Assert(format != nullptr);
    return *format;
}

}  // namespace

// Rewrites path and alphaPath in four passes: a table record under the bare name, a table "_pb"
// record with the format's bit, then the same two searches against files. Within a pass formats go
// in table order, so a record with PNG and JPG bits yields name + ".png".
ImageType ImageLoader::SelectImageType(std::string& path, std::string& alphaPath) {
    const std::string name = Str::RemoveExtension(path);
    const std::vector<ImageFormat>& formats = ImageFormats::All();

    ImageInfo record;
    if (ImageInfoTable::Lookup(name, 0, &record)) {
        for (const ImageFormat& f : formats) {
            if (record.formats & f.type) {
                path = name + f.extension;
                alphaPath.clear();
                return f.type;
            }
        }
    }
    for (const ImageFormat& f : formats) {
        // Only formats with a pair decoder take part; the "_pb" colour key must carry this
        // format's bit, while the "_pa" key is optional.
        if (f.decodePair == nullptr || !ImageInfoTable::Lookup(name + "_pb", f.type)) {
            continue;
        }
        if (ImageInfoTable::Lookup(name + "_pa", f.type)) {
            alphaPath = name + "_pa" + f.extension;
        } else {
            alphaPath.clear();
        }
        path = name + "_pb" + f.extension;
        return f.type;
    }

    for (const ImageFormat& f : formats) {
        const std::string candidate = name + f.extension;
        if (FileFound(candidate)) {
            path = candidate;
            alphaPath.clear();
            return f.type;
        }
    }
    for (const ImageFormat& f : formats) {
        const std::string color = name + "_pb" + f.extension;
        if (f.decodePair == nullptr || !FileFound(color)) {
            continue;
        }
        const std::string alpha = name + "_pa" + f.extension;
        path = color;
        if (FileFound(alpha)) {
            alphaPath = alpha;
        } else {
            alphaPath.clear();
        }
        return f.type;
    }
    // No format matched: path is left as the bare name for the caller's error message and IT_NONE
    // is returned.
    path = name;
    alphaPath.clear();
    return IT_NONE;
}

bool ImageLoader::LoadImage() {
    std::string path = _path;
    std::string alphaPath;
    // Find gives null for IT_NONE, since the format table has no row of that type.
    const ImageFormat* format = ImageFormats::Find(SelectImageType(path, alphaPath));
    // Decoder exceptions become a halt and a false result instead of leaving LoadImage.
    try {
        if (format != nullptr) {
            if (!alphaPath.empty()) {
                return LoadPair(*format, _image, path, alphaPath);
            }
            // The colour file of a pair alone gives a picture without alpha, also
            // when its decoding fails.
            if (format->decodePair != nullptr && _image != nullptr) {
                _image->hasAlpha = false;
            }
            return Load(*format, _image, path, nullptr);
        }
    } catch (const std::exception& e) {
        Halt(e.what());
        return false;
    }
    Halt("ImageType not found for file: " + path);
    return false;
}

bool ImageLoader::LoadPNG(Image* image, const std::string& path, ImageInfo* info) {
    return Load(FormatOf(IT_PNG), image, path, info);
}

bool ImageLoader::LoadJPG(Image* image, const std::string& path, ImageInfo* info) {
    return Load(FormatOf(IT_JPG), image, path, info);
}

bool ImageLoader::LoadWEBP(Image* image, const std::string& path, ImageInfo* info) {
    return Load(FormatOf(IT_WEBP), image, path, info);
}

bool ImageLoader::LoadPVRTC(Image* image, const std::string& path, ImageInfo* info) {
    return Load(FormatOf(IT_PVRTC), image, path, info);
}

bool ImageLoader::LoadDDS(Image* image, const std::string& path, ImageInfo* info) {
    return Load(FormatOf(IT_DDS), image, path, info);
}

bool ImageLoader::LoadJPGWithMask(Image* image, const std::string& colorPath,
                                  const std::string& alphaPath) {
    return LoadPair(FormatOf(IT_JPG), image, colorPath, alphaPath);
}

// Grows raw images to power-of-two sides, e.g. 100 x 60 to 128 x 64; compressed, empty and already
// power-of-two images are left as they are.
void ImageLoader::PadToPowerOfTwo(Image& image) {
    if (EnginePixelType::IsCompressed(image.pixelType) || !image.data || image.width == 0 ||
        image.height == 0) {
        return;
    }
    const uint32_t w = image.width;
    const uint32_t h = image.height;
    uint32_t w2 = 1;
    // Starts at 1 and doubles, so w2 is the smallest power of two not below w: w = 1 gives 1, w =
    // 65 gives 128.
    while (w2 < w) {
        w2 <<= 1;
    }
    uint32_t h2 = 1;
    while (h2 < h) {
        h2 <<= 1;
    }
    Assert(w2 >= w);
    Assert(h2 >= h);
    if (w2 == w && h2 == h) {
        return;
    }
    // Sides up to 65535 pad to 65536, which the 16-bit sides cannot hold.
    if (w2 > 0xFFFF || h2 > 0xFFFF) {
        Halt("ImageLoader::PadToPowerOfTwo: image too large");
        return;
    }
    // row and row2 are the source and padded strides in bytes; only the first row bytes of each
    // padded row receive data, the rest stay as Allocate left them.
    const size_t row = size_t(w) * image.components;
    const size_t row2 = size_t(w2) * image.components;
    Image::Data padded = Image::Allocate(row2 * h2, true);
    for (uint32_t y = 0; y < h; ++y) {
        std::memcpy(padded.get() + row2 * y, image.data.get() + row * y, row);
    }
    image.data = padded;
    image.width = uint16_t(w2);
    image.height = uint16_t(h2);
}

bool Image::LoadFromFile(const std::string& path) {
    ImageLoader loader(this, path);
    return loader.LoadImage();
}

// Fills width, height and alpha from the table or, on a miss, from the header of the file
// SelectImageType picks, without decoding pixels.
void Image::ReadInfo(Image& image, const std::string& path) {
    ImageInfo record;
    if (!ImageInfoTable::Lookup(Str::RemoveExtension(path), 0, &record)) {
        std::string file = path;
        std::string alphaFile;
        const ImageType type = ImageLoader::SelectImageType(file, alphaFile);
        const ImageFormat* format = ImageFormats::Find(type);
        if (format == nullptr) {
            WriteError("Image file " + path + ".* not found");
            return;
        }
        // A header that could not be read has been reported; nothing is recorded.
        if (!Load(*format, nullptr, file, &record)) {
            return;
        }
        // A pair has alpha when its alpha file was found.
        if (format->decodePair != nullptr) {
            record.hasAlpha = !alphaFile.empty();
        }
        // The JPG and PNG decoders leave formats untouched, so the chosen type is added before
        // registering.
        record.formats |= type;
        // Stored under the colour file's key and, for a pair, the alpha file's key too, so later
        // lookups of either name hit the table.
        ImageInfoTable::Register(Str::RemoveExtension(file), record);
        if (!alphaFile.empty()) {
            ImageInfoTable::Register(Str::RemoveExtension(alphaFile), record);
        }
    }
    image.width = record.width;
    image.height = record.height;
    image.hasAlpha = record.hasAlpha;
}

}  // namespace Render

// Choosing the image file for a name, opening it and running its decoder.
#include "Render/ImageLoader.h"

#include <cstring>
#include <exception>
#include <utility>

#include <boost/intrusive_ptr.hpp>

#include "Core/Log.h"
#include "File/FileMethods.h"
#include "File/Path.h"
#include "IO/FileStream.h"
#include "IO/Stream.h"
#include "IO/VirtualFileSystem.h"
#include "ImageLoader/ImageDecoders.h"
#include "Utils/Checks.h"
#include "Utils/Str.h"

namespace Render {

namespace {

struct Probe {
    ImageType type;
    const char* extension;
};

const Probe kProbes[] = {
    {IT_PVRTC, ".pvrtc"}, {IT_WEBP, ".webp"}, {IT_PNG, ".png"}, {IT_JPG, ".jpg"}, {IT_DDS, ".dds"},
};

// The working-directory fallback only takes relative paths that stay below it;
// anything else would open host files outside the game's folders.
bool StaysInWorkingDirectory(const std::string& path) {
    if (path.empty() || Path::IsAbsolute(path)) {
        return false;
    }
    const std::string canonical = Path::Canonicalize(path);
    return !(canonical == ".." || canonical.compare(0, 3, "../") == 0 ||
             canonical.compare(0, 3, "..\\") == 0);
}

bool FileFound(const std::string& path) {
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
    boost::intrusive_ptr<IO::FileStream> file(
        new IO::FileStream(path, IO::FileStream::kRead, IO::FileStream::kOpenExisting));
    if (!file->IsValid()) {
        return nullptr;
    }
    return file;
}

using Decoder = bool (*)(IO::InputStream&, const std::string&, Image*, ImageInfo*);

bool LoadWith(Decoder decoder, const char* what, Image* image, const std::string& path,
              ImageInfo* info) {
    boost::intrusive_ptr<IO::InputStream> stream = OpenImageFile(path);
    if (!stream) {
        Halt(std::string("ImageLoader::") + what + ": file not found - " + path);
        return false;
    }
    return decoder(*stream, path, image, info);
}

}  // namespace

ImageType ImageLoader::SelectImageType(std::string& path, std::string& alphaPath) {
    const std::string name = Str::RemoveExtension(path);

    ImageInfo record;
    if (ImageInfoTable::Lookup(name, 0, &record)) {
        for (const Probe& p : kProbes) {
            if (record.formats & p.type) {
                path = name + p.extension;
                alphaPath.clear();
                return p.type;
            }
        }
    }
    if (ImageInfoTable::Lookup(name + "_pb", FORMAT_JPG)) {
        if (ImageInfoTable::Lookup(name + "_pa", FORMAT_JPG)) {
            alphaPath = name + "_pa.jpg";
        } else {
            alphaPath.clear();
        }
        path = name + "_pb.jpg";
        return IT_JPG;
    }

    for (const Probe& p : kProbes) {
        const std::string candidate = name + p.extension;
        if (FileFound(candidate)) {
            path = candidate;
            alphaPath.clear();
            return p.type;
        }
    }
    const std::string color = name + "_pb.jpg";
    if (FileFound(color)) {
        const std::string alpha = name + "_pa.jpg";
        path = color;
        if (FileFound(alpha)) {
            alphaPath = alpha;
        } else {
            alphaPath.clear();
        }
        return IT_JPG;
    }
    path = name;
    alphaPath.clear();
    return IT_NONE;
}

bool ImageLoader::LoadImage() {
    std::string path = _path;
    std::string alphaPath;
    const ImageType type = SelectImageType(path, alphaPath);
    try {
        switch (type) {
            case IT_PNG:
                return LoadPNG(_image, path);
            case IT_JPG:
                if (!alphaPath.empty()) {
                    return LoadJPGWithMask(_image, path, alphaPath);
                }
                if (_image != nullptr) {
                    _image->hasAlpha = false;
                }
                return LoadJPG(_image, path);
            case IT_WEBP:
                return LoadWEBP(_image, path);
            case IT_PVRTC:
                return LoadPVRTC(_image, path);
            case IT_DDS:
                return LoadDDS(_image, path);
            case IT_NONE:
                break;
        }
    } catch (const std::exception& e) {
        Halt(e.what());
        return false;
    }
    Halt("ImageType not found for file: " + path);
    return false;
}

bool ImageLoader::LoadPNG(Image* image, const std::string& path, ImageInfo* info) {
    return LoadWith(Decoders::PNG, "LoadPNG", image, path, info);
}

bool ImageLoader::LoadWEBP(Image* image, const std::string& path, ImageInfo* info) {
    return LoadWith(Decoders::WEBP, "LoadWEBP", image, path, info);
}

bool ImageLoader::LoadPVRTC(Image* image, const std::string& path, ImageInfo* info) {
    return LoadWith(Decoders::PVRTC, "LoadPVRTC", image, path, info);
}

bool ImageLoader::LoadDDS(Image* image, const std::string& path, ImageInfo* info) {
    return LoadWith(Decoders::DDS, "LoadDDS", image, path, info);
}

bool ImageLoader::LoadJPG(Image* image, const std::string& path, ImageInfo* info) {
    boost::intrusive_ptr<IO::InputStream> stream = OpenImageFile(path);
    if (!stream) {
        WriteError("JpegReader::JpegReader: file not found - " + path);
        Halt("ImageLoader::LoadJPG: file not found - " + path);
        return false;
    }
    return Decoders::JPG(*stream, path, image, info);
}

bool ImageLoader::LoadJPGWithMask(Image* image, const std::string& colorPath,
                                  const std::string& alphaPath) {
    boost::intrusive_ptr<IO::InputStream> color = OpenImageFile(colorPath);
    boost::intrusive_ptr<IO::InputStream> alpha = color ? OpenImageFile(alphaPath) : nullptr;
    if (!color || !alpha) {
        const std::string& missing = color ? alphaPath : colorPath;
        WriteError("JpegReader::JpegReader: file not found - " + missing);
        Halt("ImageLoader::LoadJPGWithMask: file not found - " + missing);
        return false;
    }
    return Decoders::JPGPair(*color, colorPath, *alpha, alphaPath, image);
}

void ImageLoader::PadToPowerOfTwo(Image& image) {
    if (EnginePixelType::IsCompressed(image.pixelType) || !image.data || image.width == 0 ||
        image.height == 0) {
        return;
    }
    const uint32_t w = image.width;
    const uint32_t h = image.height;
    uint32_t w2 = 1;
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

void Image::ReadInfo(Image& image, const std::string& path) {
    ImageInfo record;
    if (!ImageInfoTable::Lookup(Str::RemoveExtension(path), 0, &record)) {
        std::string file = path;
        std::string alphaFile;
        const ImageType type = ImageLoader::SelectImageType(file, alphaFile);
        bool ok = false;
        switch (type) {
            case IT_NONE:
                WriteError("Image file " + path + ".* not found");
                return;
            case IT_PNG:
                ok = ImageLoader::LoadPNG(nullptr, file, &record);
                break;
            case IT_JPG:
                ok = ImageLoader::LoadJPG(nullptr, file, &record);
                record.hasAlpha = !alphaFile.empty();
                break;
            case IT_WEBP:
                ok = ImageLoader::LoadWEBP(nullptr, file, &record);
                break;
            case IT_PVRTC:
                ok = ImageLoader::LoadPVRTC(nullptr, file, &record);
                break;
            case IT_DDS:
                ok = ImageLoader::LoadDDS(nullptr, file, &record);
                break;
        }
        // A header that could not be read has been reported; nothing is recorded.
        if (!ok) {
            return;
        }
        record.formats |= type;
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

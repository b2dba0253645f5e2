// Textures: construction from resource descriptions, image loading with masks,
// sizes and texture-coordinate scaling, upload and release through the device,
// the memory count and the hit test.
#include "Render/Texture.h"

#include <cmath>
#include <sstream>
#include <utility>

#include "Core/ResourceFactory.h"
#include "Core/TextureLoader.h"
#include "File/Path.h"
#include "IO/VirtualFileSystem.h"
#include "Render/ImageFormats.h"
#include "Render/ImageInfoTable.h"
#include "Render/ImageLoader.h"
#include "Render/RenderDeviceInterface.h"
#include "Utils/Checks.h"
#include "Utils/Math.h"
#include "Utils/Str.h"
#include "Utils/utils.h"

namespace Render {

namespace {

// An image-information record from a texture element that names its size, and the
// keys it is filed under; the attributes' presence alone decides. The keys take
// the path without its extension, the "_pc" companion keys the full path as written.
void RegisterInlineInfo(const Xml::Element* element, const std::string& path,
                        const std::string& fullPath) {
    // Only the width and height come from the element; hasAlpha is always false in this record and
    // the formats are read from the element itself.
    ImageInfo info;
    info.width = uint16_t(utils::ParseInt(Xml::GetStringAttribute(element, "width").c_str()));
    info.height = uint16_t(utils::ParseInt(Xml::GetStringAttribute(element, "height").c_str()));
    info.hasAlpha = false;
    info.formats = ImageFormats::AvailableFormats(element);
    const std::string name = Str::RemoveExtension(path);
    for (const ImageFormats::VariantKey& key : ImageFormats::AvailableKeys(element)) {
        // Companion keys are built from the full path as written, and all other keys from the
        // texture's path without its extension; a texture path of "ui/a.png" and a suffix S give
        // "ui/a" + S.
        ImageInfoTable::Register((key.companion ? fullPath : name) + key.suffix, info);
    }
}

// The mask file for a mask name: the name without "HD@2x", then without "@2x",
// then the name itself.
std::string ChooseMaskFile(const std::string& name) {
    for (const char* suffix : {"HD@2x", "@2x"}) {
        const size_t at = name.find(suffix);
        if (at == std::string::npos) {
            continue;
        }
        std::string shortened = name;
        // Only the first occurrence of the suffix is removed.
        shortened.erase(at, std::string(suffix).size());
        if (IO::VirtualFileSystem::Instance().FileExists(shortened)) {
            return shortened;
        }
    }
    return name;
}

// A size times a prescale, truncated toward zero.
int16_t Scaled(int16_t size, float prescale) {
    // 101 × 0.5 = 50.5 becomes 50. A negative prescale gives a negative size.
    return int16_t(int(size * prescale));
}

}  // namespace

DecodedImage::~DecodedImage() = default;

Texture::Texture() {
    _loader = new TextureLoader();
}

// Delegating to the default constructor gives this texture its loader. Each pixel is four RGBA
// bytes, all set to fill, so a fill of 0 gives transparent black.
Texture::Texture(int width, int height, uint8_t fill) : Texture() {
    image.width = uint16_t(width);
    image.height = uint16_t(height);
    image.components = 4;
    image.pixelType = EnginePixelType::RGBA8888;
    image.hasAlpha = true;
    const size_t bytes = image.PixelBytes();
    image.data = Image::Allocate(bytes);
    std::fill_n(image.data.get(), bytes, fill);
    // Bitmap and rect sizes are equal and no power-of-two padding is done, so NeedsUvScale() is
    // false for such a texture.
    _rect_width = _bitmap_width = int16_t(width);
    _rect_height = _bitmap_height = int16_t(height);
}

Texture::~Texture() {
    // The texture is marked as being destroyed before the device receives it in ReleaseTexture.
    // The GPU copy and the mask go first, then the pixel data.
    pixelType = kDestroying;
    DestroyGpuTexture();
    ReleaseImageData();
}

Texture* Texture::CreateFromXml(Xml::Element* element) {
    // A missing element asserts and yields no texture.
    if (element == nullptr) {
        Assert(false);
        return nullptr;
    }
    const Xml::Element* parent = element->parent();
    std::string basePath;
    // The parent counts only when it is an element node. Otherwise it is cleared so that the
    // prescale lookup below skips it.
    if (parent != nullptr && parent->type() == rapidxml::node_element) {
        basePath = Xml::GetStringAttributeOr(parent, "basePath", "");
    } else {
        parent = nullptr;
    }
    const std::string fullPath =
        Path::Combine(basePath, Xml::GetStringAttributeOr(element, "path", ""));

    Texture* tex = resourceFactory->CreateTexture(fullPath);
    // The factory must give the texture a path, and the element must give it an id.
    Assert(!tex->path.empty());
    tex->textureID = Xml::GetStringAttributeOr(element, "id", "");
    Assert(!tex->textureID.empty());

    // Only the exact value "NEAREST" selects nearest filtering; a missing or other value gives
    // linear filtering.
    tex->SetFilter(Xml::GetStringAttributeOr(element, "filter", "") == "NEAREST"
                       ? TextureFilter::Nearest
                       : TextureFilter::Linear);
    // An alphaLimit of 0, the default, means DecodeImage builds no opacity mask.
    tex->alphaLimit = uint8_t(Xml::GetIntAttributeOr(element, "alphaLimit", 0));

    std::string type = Xml::GetStringAttributeOr(element, "pixelType", "");
    if (!type.empty()) {
        // A trailing '-' turns dithering off and is stripped before parsing, so "X-" parses as "X"
        // without dither.
        if (type.back() == '-') {
            tex->SetDither(false);
            type.pop_back();
        }
        tex->pixelType = EnginePixelType::FromString(type);
    }

    // The element's own prescale beats the parent's. prescale_x and prescale_y then override
    // single axes: a parent prescale of 0.5 and an element prescale_x of 2 give 2 on x and 0.5 on
    // y.
    const Xml::Element* prescaleSource = nullptr;
    if (Xml::HasAttribute(element, "prescale")) {
        prescaleSource = element;
    } else if (parent != nullptr && Xml::HasAttribute(parent, "prescale")) {
        prescaleSource = parent;
    }
    if (prescaleSource != nullptr) {
        const float prescale = CheckedPrescale(
            utils::ParseFloat(Xml::GetStringAttribute(prescaleSource, "prescale").c_str()),
            tex->textureID);
        tex->_prescaleX = tex->_prescaleY = prescale;
    }
    std::string value;
    if (Xml::TryGetAttribute(element, "prescale_x", value)) {
        tex->_prescaleX = CheckedPrescale(utils::ParseFloat(value.c_str()), tex->textureID);
    }
    if (Xml::TryGetAttribute(element, "prescale_y", value)) {
        tex->_prescaleY = CheckedPrescale(utils::ParseFloat(value.c_str()), tex->textureID);
    }

    // Inline info is registered only when both width and height are present. It is registered
    // before ReadInfo, which is given the same extension-less path that the non-companion keys are
    // built from.
    if (Xml::HasAttribute(element, "width") && Xml::HasAttribute(element, "height")) {
        RegisterInlineInfo(element, tex->path, fullPath);
    }
    tex->ReadInfo(Str::RemoveExtension(tex->path));
    return tex;
}

int Texture::GetMemoryInUse() const {
    // An empty texture counts only the object itself.
    if (IsEmpty()) {
        return kObjectMemory;
    }
    const int pixels = int(image.width) * int(image.height);
    // Compressed means the texture's pixel type is compressed, or it is Default and the loaded
    // image's type is compressed.
    if (EnginePixelType::IsCompressed(pixelType) ||
        (pixelType == EnginePixelType::Default && EnginePixelType::IsCompressed(image.pixelType))) {
        // DXT1 counts half a byte per pixel and other compressed types one byte: a 256×256 DXT1
        // image adds 32768 bytes. The DXT1 test reads the image's type, not the texture's.
        return kObjectMemory + (image.pixelType == EnginePixelType::DXT1 ? pixels / 2 : pixels);
    }
    // Uncompressed images count one byte per component per pixel: 256×256 with 4 components adds
    // 262144 bytes.
    return kObjectMemory + pixels * image.components;
}

float Texture::CheckedPrescale(float value, const std::string& owner) {
    // NaN, infinities and values whose magnitude is above kLargestPrescale are reported. The
    // caller then gets 1.0, which ApplyPrescale treats as no scaling.
    if (std::isfinite(value) && std::fabs(value) <= kLargestPrescale) {
        return value;
    }
    std::ostringstream text;
    text << value;
    ReportError("Invalid prescale " + text.str() + " of texture '" + owner +
                    "'. A prescale is a finite number from -32767 to 32767.",
                "std::isfinite(prescale) && std::fabs(prescale) <= kLargestPrescale", __FILE__,
                __LINE__);
    return 1.0f;
}

void Texture::ApplyPrescale(bool check) {
    // Only axes whose prescale differs from 1 are touched, so a default texture keeps its exact
    // sizes.
    if (_prescaleX != 1.0f) {
        _bitmap_width = Scaled(_bitmap_width, _prescaleX);
        _rect_width = Scaled(_rect_width, _prescaleX);
        // With check set, a prescale that truncates a size to zero or below asserts: 100 × 0.001
        // gives 0.
        if (check) {
            Assert(_bitmap_width > 0);
            Assert(_rect_width > 0);
        }
    }
    if (_prescaleY != 1.0f) {
        _bitmap_height = Scaled(_bitmap_height, _prescaleY);
        _rect_height = Scaled(_rect_height, _prescaleY);
        if (check) {
            Assert(_bitmap_height > 0);
            Assert(_rect_height > 0);
        }
    }
}

// This is the same scaling as ApplyPrescale(bool), without the asserts. It writes into the decoded
// image, so the texture's own sizes stay as they are until TakeDecodedImage.
void Texture::ApplyPrescale(DecodedImage& decoded) const {
    if (_prescaleX != 1.0f) {
        decoded.bitmapWidth = Scaled(decoded.bitmapWidth, _prescaleX);
        decoded.rectWidth = Scaled(decoded.rectWidth, _prescaleX);
    }
    if (_prescaleY != 1.0f) {
        decoded.bitmapHeight = Scaled(decoded.bitmapHeight, _prescaleY);
        decoded.rectHeight = Scaled(decoded.rectHeight, _prescaleY);
    }
}

void Texture::ReadInfo(const std::string& infoPath) {
    Image::ReadInfo(image, infoPath);
    // The bitmap size is the image size. The rect size becomes the padded texture size when the
    // device needs power-of-two textures: 100×60 rounded to 128×64 makes NeedsUvScale() true.
    _bitmap_width = _rect_width = int16_t(image.width);
    _bitmap_height = _rect_height = int16_t(image.height);
    if (device->NeedsPowerOfTwoTextures()) {
        _rect_width = int16_t(math::CeilPowerOfTwo(image.width));
        _rect_height = int16_t(math::CeilPowerOfTwo(image.height));
    }
    // The prescale is applied after the padding, so both the bitmap and rect sizes are scaled.
    ApplyPrescale(true);
}

void Texture::PrepareImage(Image& target) const {
    // Compressed images are neither converted nor padded, so their rect size equals their bitmap
    // size.
    if (EnginePixelType::IsCompressed(target.pixelType)) {
        return;
    }
    // The image is converted to the texture's own pixel type, with its dither setting.
    target.Convert(pixelType, IsDithered());
    if (device->NeedsPowerOfTwoTextures()) {
        ImageLoader::PadToPowerOfTwo(target);
    }
}

void Texture::LoadImage(const std::string& imagePath) {
    // The texture's state changes only in TakeDecodedImage; a decode that yields nothing leaves
    // the texture untouched.
    TakeDecodedImage(DecodeImage(imagePath, true));
}

void Texture::LoadImageWithoutMask(const std::string& imagePath) {
    TakeDecodedImage(DecodeImage(imagePath, false));
}

std::unique_ptr<DecodedImage> Texture::DecodeImage(const std::string& imagePath,
                                                   bool withMask) const {
    // An empty argument falls back to the texture's own path. If both are empty the call asserts
    // and returns null, which TakeDecodedImage ignores.
    std::string name = imagePath.empty() ? path : imagePath;
    if (name.empty()) {
        Assert(false);
        return nullptr;
    }
    // The normalized name becomes the stored path and the base for the ".mask" lookup.
    name = Path::Canonicalize(name);
    Path::FixSlashes(name);
    std::unique_ptr<DecodedImage> decoded(new DecodedImage);
    decoded->path = name;
    // A file that cannot be decoded leaves the image as described.
    decoded->image = image;
    decoded->image.LoadFromFile(name);
    // The bitmap size is taken before PrepareImage may pad the image, and the rect size after it,
    // as in ReadInfo.
    decoded->bitmapWidth = int16_t(decoded->image.width);
    decoded->bitmapHeight = int16_t(decoded->image.height);
    PrepareImage(decoded->image);
    decoded->rectWidth = int16_t(decoded->image.width);
    decoded->rectHeight = int16_t(decoded->image.height);
    ApplyPrescale(*decoded);
    // A mask is built only when asked for and alphaLimit is nonzero.
    if (withMask && alphaLimit != 0) {
        decoded->mask = BuildMask(decoded->image, name);
    }
    return decoded;
}

std::unique_ptr<DecodedImage> Texture::MakeBlankImage() const {
    // The blank image copies this texture's image description and current sizes, with a fresh
    // pixel buffer of PixelBytes() bytes.
    std::unique_ptr<DecodedImage> blank(new DecodedImage);
    blank->image = image;
    blank->image.data = Image::Allocate(image.PixelBytes(), true);
    blank->bitmapWidth = _bitmap_width;
    blank->bitmapHeight = _bitmap_height;
    blank->rectWidth = _rect_width;
    blank->rectHeight = _rect_height;
    return blank;
}

void Texture::TakeDecodedImage(std::unique_ptr<DecodedImage> decoded) {
    if (!decoded) {
        return;
    }
    // A path the texture already has is kept.
    if (path.empty()) {
        path = decoded->path;
    }
    image = decoded->image;
    _bitmap_width = decoded->bitmapWidth;
    _bitmap_height = decoded->bitmapHeight;
    _rect_width = decoded->rectWidth;
    _rect_height = decoded->rectHeight;
    // A decoded image without a mask leaves any existing mask in place.
    if (decoded->mask) {
        _mask = std::move(decoded->mask);
    }
}

std::unique_ptr<utils::OpacityMask> Texture::BuildMask(const Image& decoded,
                                                       const std::string& canonicalPath) const {
    const std::string maskName = Str::RemoveExtension(canonicalPath) + ".mask";
    // A ".mask" file next to the image takes precedence over the pixels. ChooseMaskFile may choose
    // a shorter name without "HD@2x" or "@2x".
    if (IO::VirtualFileSystem::Instance().FileExists(maskName)) {
        return std::unique_ptr<utils::OpacityMask>(
            new utils::OpacityMask(ChooseMaskFile(maskName)));
    }
    // Compressed and Default pixel types get no mask, since their pixels are not read here.
    if (EnginePixelType::IsCompressed(decoded.pixelType) ||
        decoded.pixelType == EnginePixelType::Default) {
        return nullptr;
    }
    // Formats without alpha halt, because a mask cannot be derived from them.
    if (!decoded.hasAlpha || decoded.pixelType == EnginePixelType::RGB888 ||
        decoded.pixelType == EnginePixelType::RGB565 ||
        decoded.pixelType == EnginePixelType::Gray) {
        Halt("There is no alpha channel in texture");
        return nullptr;
    }
    return std::unique_ptr<utils::OpacityMask>(new utils::OpacityMask(decoded, alphaLimit));
}

void Texture::SetImage(const Image& source) {
    image = source;
    _bitmap_width = int16_t(image.width);
    _bitmap_height = int16_t(image.height);
    // This follows the same order as DecodeImage, applied to the texture itself: sizes are read
    // before and after preparation, then the prescale is applied with its asserts.
    PrepareImage(image);
    _rect_width = int16_t(image.width);
    _rect_height = int16_t(image.height);
    ApplyPrescale(true);
}

void Texture::ReleaseImageData() {
    image.ReleaseData();
}

void Texture::Upload(bool releaseImage) {
    // Upload needs pixel data in memory. With releaseImage set, the CPU copy is freed after the
    // device has it, so a second Upload would assert until the image is loaded again.
    Assert2(image.data, "Image must be loaded");
    device->UploadTextureData(this, image);
    if (releaseImage) {
        ReleaseImageData();
    }
}

void Texture::DestroyGpuTexture() {
    device->ReleaseTexture(this);
    // The mask goes together with the GPU texture.
    _mask.reset();
}

void Texture::ResetGpuState() {
    // This only forgets the handle and the uploaded and loaded flags; nothing is asked of the
    // device.
    _tex = 0;
    SetUploaded(false);
    _is_loaded = false;
}

void Texture::Bind(int channel, int drawFlags) {
    device->BindTexture(this, channel, drawFlags);
}

bool Texture::NeedsUvScale() const {
    // The sizes differ after power-of-two padding, or when only one of the two sizes was changed.
    return _bitmap_width != _rect_width || _bitmap_height != _rect_height;
}

void Texture::ScaleUvPoint(FPoint& uv) const {
    if (!NeedsUvScale()) {
        return;
    }
    // With a bitmap of 100 and a rect of 128, u = 1 becomes 0.78125. This is the image's right
    // edge inside the padded texture.
    uv.x *= float(_bitmap_width) / float(_rect_width);
    uv.y *= float(_bitmap_height) / float(_rect_height);
}

// The first rectangle is not used. Only the UV rectangle is scaled, by the same ratios as
// ScaleUvPoint.
void Texture::ScaleUvRect2(FRect&, FRect& uv) const {
    if (!NeedsUvScale()) {
        return;
    }
    const float sx = float(_bitmap_width) / float(_rect_width);
    const float sy = float(_bitmap_height) / float(_rect_height);
    uv.xStart *= sx;
    uv.xEnd *= sx;
    uv.yStart *= sy;
    uv.yEnd *= sy;
}

void Texture::ScaleUvRect(math::Vector3&, math::Vector3&, math::Vector3&, math::Vector3&,
                          FRect& uv) const {
    // The four corner vectors are ignored; only the UVs are scaled.
    FRect unused(0.0f, 0.0f, 0.0f, 0.0f);
    ScaleUvRect2(unused, uv);
}

bool Texture::IsTransparentAt(int x, int y) const {
    // Points outside the bitmap size count as transparent.
    if (x < 0 || y < 0 || x > _bitmap_width || y > _bitmap_height) {
        return true;
    }
    // The mask is consulted only when alphaLimit is nonzero and a non-empty mask exists. Otherwise
    // every inside point counts as opaque.
    if (alphaLimit != 0 && _mask && !_mask->IsEmpty()) {
        return !_mask->HitTest(_bitmap_width, _bitmap_height, x, y);
    }
    return false;
}

}  // namespace Render

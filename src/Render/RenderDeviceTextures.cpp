// The GLES2 device's textures: creation and upload on the scratch unit, the pixel
// layout table, S3TC uploads, region updates, binding with the sampler state,
// release, cube maps and the texture-memory counter.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Core/Log.h"
#include "Render/CubeTexture.h"
#include "Render/RenderDeviceGLES2.h"
#include "Render/Texture.h"
#include "Render/VolumeTexture.h"
#include "Utils/Checks.h"

namespace Render {

namespace {

// Used when glGenTextures returns 0, which happens when no GL context is current on the calling
// thread.
const char* const kNoContextMessage =
    "Can't create texture. Make sure CreateGLContext() was called for this thread.";

// The (format, type) pair of an uncompressed layout; false for any other type.
bool GLFormatOf(uint8_t pixelType, GLenum& format, GLenum& type) {
    // Covers the eight uncompressed layouts. Any other type asserts but still fills in RGBA bytes,
    // so callers always get a usable pair.
    switch (pixelType) {
        case EnginePixelType::RGBA8888:
            format = GL_RGBA, type = GL_UNSIGNED_BYTE;
            return true;
        case EnginePixelType::RGBA4444:
            format = GL_RGBA, type = GL_UNSIGNED_SHORT_4_4_4_4;
            return true;
        case EnginePixelType::RGBA5551:
            format = GL_RGBA, type = GL_UNSIGNED_SHORT_5_5_5_1;
            return true;
        case EnginePixelType::RGB888:
            format = GL_RGB, type = GL_UNSIGNED_BYTE;
            return true;
        case EnginePixelType::RGB565:
            format = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5;
            return true;
        case EnginePixelType::Gray:
            format = GL_LUMINANCE, type = GL_UNSIGNED_BYTE;
            return true;
        case EnginePixelType::Alpha:
            format = GL_ALPHA, type = GL_UNSIGNED_BYTE;
            return true;
        case EnginePixelType::GrayAlpha:
            format = GL_LUMINANCE_ALPHA, type = GL_UNSIGNED_BYTE;
            return true;
        default:
            Assert(false);
            format = GL_RGBA, type = GL_UNSIGNED_BYTE;
            return false;
    }
}

// The table's pair, reported and replaced by RGBA bytes for a type it lacks.
void UploadFormat(uint8_t pixelType, GLenum& format, GLenum& type) {
    // When GLFormatOf fails, the pair is already RGBA bytes from its default case, so only the
    // assert is added here.
    const bool res = GLFormatOf(pixelType, format, type);
    Assert(res);
}

// Bytes per pixel of an uncompressed layout as the GL reads it.
int BytesPerPixel(GLenum format, GLenum type) {
    // Every non-byte type in the table is a packed 16-bit type, so 2 bytes a pixel. Byte types
    // take 4 for RGBA, 3 for RGB, 2 for luminance-alpha and 1 for luminance or alpha.
    if (type != GL_UNSIGNED_BYTE) {
        return 2;
    }
    switch (format) {
        case GL_RGBA:
            return 4;
        case GL_RGB:
            return 3;
        case GL_LUMINANCE_ALPHA:
            return 2;
        default:
            return 1;
    }
}

// The S3TC format of a compressed type; 0 after the halt for any other.
GLenum CompressedFormatOf(uint8_t pixelType) {
    // Callers check for a 0 result, which covers the case where Halt returns.
    switch (pixelType) {
        case EnginePixelType::DXT1:
            return GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
        case EnginePixelType::DXT3:
            return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        case EnginePixelType::DXT5:
            return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        default:
            Halt("Invalid compressed pixel format!");
            return 0;
    }
}

// Bytes of one compressed level of w x h pixels.
uint32_t CompressedLevelBytes(uint8_t pixelType, int w, int h) {
    // DXT1 blocks are 8 bytes and DXT3 and DXT5 blocks are 16, each block covering 4x4 pixels
    // rounded up with at least one block per axis. Example: a 130x66 DXT5 level is 33 x 17 = 561
    // blocks, which is 8976 bytes.
    const uint32_t blockBytes = pixelType == EnginePixelType::DXT1 ? 8 : 16;
    return uint32_t(std::max(1, (w + 3) / 4)) * uint32_t(std::max(1, (h + 3) / 4)) * blockBytes;
}

// The bytes an image counts in the texture memory.
unsigned CountedBytes(const Image& image) {
    // A compressed image counts its whole dataSize, which can exceed the single level UploadLevel
    // sends. An uncompressed image counts width x height x components.
    if (EnginePixelType::IsCompressed(image.pixelType)) {
        return image.dataSize;
    }
    return unsigned(image.width) * image.height * image.components;
}

// Uploads the first level of an image to a 2D or cube-face target that is bound on
// the selected unit; false when nothing could be uploaded.
bool UploadLevel(GLenum target, const Image& image) {
    const int w = image.width;
    const int h = image.height;
    if (EnginePixelType::IsCompressed(image.pixelType)) {
        const GLenum format = CompressedFormatOf(image.pixelType);
        if (format == 0) {
            return false;
        }
        // Only the first level is uploaded, so the GL is given that level's size; data
        // shorter than that level is refused rather than read past its end.
        const uint32_t levelBytes = CompressedLevelBytes(image.pixelType, w, h);
        if (image.dataSize < levelBytes || !image.data) {
            Assert(image.dataSize >= levelBytes);
            return false;
        }
        glCompressedTexImage2D(target, 0, format, w, h, 0, GLsizei(levelBytes), image.data.get());
        return true;
    }
    // Null pixel data is allowed and only allocates storage, so the size check applies only when
    // data is present. Example: RGB888 at 64x64 needs 12288 bytes.
    GLenum format = 0;
    GLenum type = 0;
    UploadFormat(image.pixelType, format, type);
    const size_t needed = size_t(w) * h * BytesPerPixel(format, type);
    if (image.data && image.PixelBytes() < needed) {
        // The layout says more bytes than the image holds: never read past them.
        Assert(image.PixelBytes() >= needed);
        return false;
    }
    glTexImage2D(target, 0, GLint(format), w, h, 0, format, type, image.data.get());
    return true;
}

// One transparent texel in place of a released texture's storage.
void UploadEmptyTexel(GLenum target) {
    // Replaces a texture's storage with one texel so the memory is given back while the name stays
    // valid for a later upload.
    const uint8_t texel[4] = {0, 0, 0, 0};
    glTexImage2D(target, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
}

// Face index i of a cube with named faces goes to entry i here, so negative faces come first. The
// suffix path in UploadCubeTexture uses its own table with positive faces first.
const GLenum kCubeFaceTargets[CubeTexture::FaceCount] = {
    GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
    GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Z};

// A face image by name, read without its extension.
bool LoadFace(Image& image, const std::string& name) {
    // Example: "sky_nx.png" is loaded as "sky_nx", and a name with no dot is passed unchanged.
    const size_t dot = name.rfind('.');
    return image.LoadFromFile(dot == std::string::npos ? name : name.substr(0, dot));
}

}  // namespace

// Zeroes the memory counters and forgets the current bindings without any GL call. This includes
// setting _activeChannel to 0 without calling glActiveTexture.
void RenderDeviceGLES2::ResetTextureState() {
    _textureMemory = 0;
    _cubeTextureMemory.clear();
    _targetMemory.clear();
    _currentTarget = nullptr;
    _currentTexture = nullptr;
    _activeChannel = 0;
}

void RenderDeviceGLES2::SubtractTextureMemory(unsigned bytes) {
    // The counter is floored at 0 instead of wrapping. Example: with 100 bytes counted,
    // subtracting 150 leaves 0.
    _textureMemory = bytes > _textureMemory ? 0 : _textureMemory - bytes;
}

void RenderDeviceGLES2::SelectChannel(int channel) {
    // The cached unit lets redundant glActiveTexture calls be skipped. This holds only because
    // every direct glActiveTexture call in these files ends by restoring _activeChannel.
    if (channel != _activeChannel) {
        _activeChannel = channel;
        glActiveTexture(GL_TEXTURE0 + channel);
    }
}

// The last texture unit is kept for uploads so binding there never replaces a drawing channel's
// texture. _activeChannel is not changed, so each caller restores it afterwards. Unpack alignment
// 1 lets tightly packed rows be read, such as a 5-pixel RGB row of 15 bytes.
void RenderDeviceGLES2::SelectScratchUnit() {
    const int curTexChannel = _activeChannel;
    Assert(curTexChannel < MaxTextureUnits - 1);
    glActiveTexture(GL_TEXTURE0 + MaxTextureUnits - 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// Reuses the given name for a re-upload or generates a new one. An oversize image is only asserted
// and still uploaded.
void RenderDeviceGLES2::CreateGLTexture(const Image& image, unsigned& name, bool linear, bool clamp,
                                        const std::string&) {
    const int w = image.width;
    const int h = image.height;
    if (w > _maxTextureSize || h > _maxTextureSize) {
        Assert(false);
    }
    if (name == 0) {
        GLuint generated = 0;
        glGenTextures(1, &generated);
        name = generated;
        // Returns with name still 0, which DoUploadTexture reports.
        if (name == 0) {
            Halt(kNoContextMessage);
            return;
        }
    }
    SelectScratchUnit();
    glBindTexture(GL_TEXTURE_2D, name);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Example: a 100x64 texture must clamp and asserts if asked to repeat, because GLES2 allows
    // repeat only for power-of-two sizes.
    GLint wrap = GL_CLAMP_TO_EDGE;
    if (!clamp) {
        Assert((w & (w - 1)) == 0);
        Assert((h & (h - 1)) == 0);
        wrap = GL_REPEAT;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Memory is counted only when the level was actually uploaded.
    if (UploadLevel(GL_TEXTURE_2D, image)) {
        _textureMemory += CountedBytes(image);
    }
    glActiveTexture(GL_TEXTURE0 + _activeChannel);
}

void RenderDeviceGLES2::DoUploadTexture(Texture* texture) {
    if (texture == nullptr) {
        Assert(false);
        return;
    }
    // Any filter other than Linear uploads as nearest, and any address mode other than Clamp
    // uploads as repeat.
    CreateGLTexture(texture->image, texture->_tex, texture->GetFilter() == TextureFilter::Linear,
                    texture->GetAddressMode() == TextureAddress::Clamp, texture->textureID);
    // The texture is marked uploaded before the name is checked, including when the name is 0.
    texture->SetUploaded(true);
    if (texture->_tex == 0) {
        WriteError("Can't upload texture " + texture->textureID);
        Assert(false);
    }
}

void RenderDeviceGLES2::UploadTexture(Texture* texture) {
    if (texture == nullptr) {
        Assert(false);
        return;
    }
    DoUploadTexture(texture);
}

void RenderDeviceGLES2::UploadTextureData(Texture* texture, const Image& image) {
    if (texture == nullptr) {
        Assert(false);
        return;
    }
    // DoUploadTexture reads texture->image, so the given image is swapped in for the upload and
    // the texture's own image is put back afterwards.
    const Image kept = texture->image;
    texture->image = image;
    DoUploadTexture(texture);
    texture->image = kept;
}

void RenderDeviceGLES2::UpdateTextureRegion(Texture* texture, int x, int y, int width, int height,
                                            const void* pixels) {
    if (texture == nullptr) {
        Halt("Texture pointer is null");
        return;
    }
    Texture* tex = texture;
    Assert(tex->_tex);
    const int w = tex->image.width;
    const int h = tex->image.height;
    // The caller's rows are width pixels long; clipping picks a window of them.
    const int sourceWidth = width;
    int sourceX = 0;
    int sourceY = 0;
    // Example: x = -3 with width 10 gives sourceX 3, width 7 and x 0. Each row then starts 3
    // pixels in while the stride stays 10 pixels.
    if (x < 0) {
        Assert(x >= 0);
        sourceX = -x;
        width -= sourceX;
        x = 0;
    }
    if (y < 0) {
        Assert(y >= 0);
        sourceY = -y;
        height -= sourceY;
        y = 0;
    }
    const int MAX_TEXTURE_SIZE = _maxTextureSize;
    if (width > MAX_TEXTURE_SIZE) {
        Assert(width <= MAX_TEXTURE_SIZE);
        width = MAX_TEXTURE_SIZE;
    }
    if (height > MAX_TEXTURE_SIZE) {
        Assert(height <= MAX_TEXTURE_SIZE);
        height = MAX_TEXTURE_SIZE;
    }
    // Example: a 64-wide texture with x 60 and width 10 is cut to width 4.
    if (x + width > w) {
        Assert(x + width <= w);
        width = w - x;
    }
    if (y + height > h) {
        Assert(y + height <= h);
        height = h - y;
    }

    // Binds on whatever channel is active, not the scratch unit. Sampler state is applied before
    // the early return, so pending filter and wrap changes are written even when nothing is
    // uploaded.
    glBindTexture(GL_TEXTURE_2D, tex->_tex);
    ApplySamplerState(tex);
    if (width <= 0 || height <= 0 || pixels == nullptr) {
        return;
    }

    const uint8_t pixelType = tex->image.pixelType;
    if (EnginePixelType::IsCompressed(pixelType)) {
        const GLenum format = CompressedFormatOf(pixelType);
        // Compressed blocks cannot be cut: only whole, unclipped regions go up.
        if (format == 0 || sourceX != 0 || sourceY != 0 || width != sourceWidth) {
            return;
        }
        // The size is computed from the region itself, since a whole unclipped region is its own
        // block grid.
        const uint32_t size = CompressedLevelBytes(pixelType, width, height);
        glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, format, GLsizei(size),
                                  pixels);
        return;
    }
    GLenum format = 0;
    GLenum type = 0;
    UploadFormat(pixelType, format, type);
    const size_t pixelBytes = size_t(BytesPerPixel(format, type));
    const size_t sourceStride = size_t(sourceWidth) * pixelBytes;
    const size_t rowBytes = size_t(width) * pixelBytes;
    const uint8_t* source =
        static_cast<const uint8_t*>(pixels) + size_t(sourceY) * sourceStride + sourceX * pixelBytes;
    // Rows are tightly packed, and the GL's default 4-byte alignment would misread rows such as
    // 15-byte RGB rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Equal strides mean nothing was cut horizontally, so the source rows are already contiguous
    // and go up directly. Example: for RGBA with sourceWidth 10 and sourceX 3, the stride is 40
    // and rowBytes is 28, so the rows are packed below.
    if (rowBytes == sourceStride) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, format, type, source);
        return;
    }
    // GLES2 has no unpack row length: the rows of the window are packed first.
    std::vector<uint8_t> packed(rowBytes * size_t(height));
    for (int row = 0; row < height; ++row) {
        std::memcpy(packed.data() + rowBytes * row, source + sourceStride * row, rowBytes);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, format, type, packed.data());
}

// Writes to the texture already bound on the active unit, so callers bind first. A parameter is
// written only when its changed flag is set, and the flag is then cleared. An invalid value halts
// and, if Halt returns, writes nothing with the flag already cleared.
void RenderDeviceGLES2::ApplySamplerState(Bindable* object) {
    if (object == nullptr) {
        Assert(false);
        return;
    }
    GLenum target = GL_TEXTURE_2D;
    switch (object->GetKind()) {
        case BindableKind::Texture:
        case BindableKind::Target:
        case BindableKind::CombinedTexture:
            target = GL_TEXTURE_2D;
            break;
        case BindableKind::CubeTexture:
            target = GL_TEXTURE_CUBE_MAP;
            break;
        default:
            Halt("Invalid texture type");
            return;
    }
    if (object->_filteringChanged) {
        object->_filteringChanged = false;
        GLint filter = GL_LINEAR;
        switch (object->_filtering) {
            case TextureFilter::Nearest:
                filter = GL_NEAREST;
                break;
            case TextureFilter::Linear:
                filter = GL_LINEAR;
                break;
            default:
                Halt("Invalid filtering type");
                filter = 0;
                break;
        }
        if (filter != 0) {
            glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
        }
    }
    if (object->_addressModeChanged) {
        object->_addressModeChanged = false;
        GLint wrap = GL_CLAMP_TO_EDGE;
        switch (object->_addressMode) {
            case TextureAddress::Repeat:
                wrap = GL_REPEAT;
                break;
            case TextureAddress::Clamp:
                wrap = GL_CLAMP_TO_EDGE;
                break;
            default:
                Halt("Invalid texture address mode");
                wrap = 0;
                break;
        }
        if (wrap != 0) {
            glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
        }
    }
}

void RenderDeviceGLES2::BindTexture(Texture* texture, int channel, int drawFlags) {
    Assert(channel < MAX_USED_CHANNELS);
    SelectChannel(channel);
    if (texture == nullptr) {
        glBindTexture(GL_TEXTURE_2D, 0);
        _currentTexture = nullptr;
        return;
    }
    // A loaded or loading texture is waited for. Any other texture is warned about and loaded
    // synchronously before binding.
    if (texture->IsLoaded() || texture->IsLoading()) {
        texture->WaitForLoading();
    } else {
        WriteWarning("Bind without BeginUse texture path=" + texture->path +
                     ", id=" + texture->textureID);
        texture->BeginUse(ResourceLoadMode::Sync);
    }
    glBindTexture(GL_TEXTURE_2D, texture->_tex);
    ApplySamplerState(texture);
    SelectDrawMode(channel, drawFlags);
    // Remembered so TransformCurrentUV can apply this texture's UV scale.
    _currentTexture = texture;
}

void RenderDeviceGLES2::TransformCurrentUV(FRect& rect, FRect& uv) {
    // Only acts on the 2D texture bound last by BindTexture. Binding a target or a cube clears it,
    // so no scaling is applied then.
    if (_currentTexture != nullptr && _currentTexture->NeedsUvScale()) {
        _currentTexture->ScaleUvRect2(rect, uv);
    }
}

void RenderDeviceGLES2::BindCubeTexture(CubeTexture* cube, int channel, int drawFlags) {
    Assert(channel < MAX_USED_CHANNELS);
    SelectChannel(channel);
    _currentTexture = nullptr;
    if (cube == nullptr) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        return;
    }
    // A loading cube is waited for, and an unloaded one is loaded synchronously, without the
    // warning BindTexture gives.
    if (!cube->IsLoaded()) {
        if (cube->IsLoading()) {
            cube->WaitForLoading();
        } else {
            cube->BeginUse(ResourceLoadMode::Sync);
        }
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube->_tex);
    ApplySamplerState(cube);
    SelectDrawMode(channel, drawFlags);
}

void RenderDeviceGLES2::ReleaseTexture(Texture* texture) {
    if (texture == nullptr) {
        Assert(false);
        return;
    }
    Texture* tex = texture;
    if (_currentTexture == tex) {
        _currentTexture = nullptr;
    }
    // Unloading shrinks the storage to one texel and keeps the name for the next upload.
    // Destroying deletes the name, and the set flags make a new name get its sampler state
    // written.
    const bool destroying = tex->pixelType == Texture::kDestroying;
    if (tex->_tex != 0 && tex->WasUploaded()) {
        if (!destroying) {
            SelectScratchUnit();
            glBindTexture(GL_TEXTURE_2D, tex->_tex);
            UploadEmptyTexel(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, 0);
            glActiveTexture(GL_TEXTURE0 + _activeChannel);
        }
        // Subtracts the count computed from the texture's current image, the same CountedBytes
        // rule used when it was added.
        SubtractTextureMemory(CountedBytes(tex->image));
    } else if (tex->WasUploaded()) {
        Assert(!tex->WasUploaded());
    }
    // A texture being destroyed gives its name back even when it was unloaded
    // before (the name was kept for the next upload then).
    if (destroying && tex->_tex != 0) {
        GLuint name = tex->_tex;
        glDeleteTextures(1, &name);
        tex->_tex = 0;
        tex->_filteringChanged = true;
        tex->_addressModeChanged = true;
    }
    tex->SetUploaded(false);
}

// Builds a cube map from six face images on the scratch unit and counts its bytes per cube name.
// The count is reset on each upload so ReleaseCubeTexture subtracts exactly one upload's worth. A
// 0 name halts, and the upload continues if Halt returns.
void RenderDeviceGLES2::UploadCubeTexture(CubeTexture* cube) {
    if (cube == nullptr) {
        Assert(false);
        return;
    }
    if (cube->_tex == 0) {
        GLuint generated = 0;
        glGenTextures(1, &generated);
        cube->_tex = generated;
        if (cube->_tex == 0) {
            Halt(kNoContextMessage);
        }
    }
    SelectScratchUnit();
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube->_tex);
    const GLint filter = cube->GetFilter() == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, filter);
    const GLint wrap =
        cube->GetAddressMode() == TextureAddress::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, wrap);

    unsigned& counted = _cubeTextureMemory[cube->_tex];
    counted = 0;
    Image image;
    int w = 0;
    int h = 0;
    // Uploads the image last read to a face, when it has the cube's size.
    auto uploadFace = [&](GLenum target) {
        // Every face must match the size of the first loaded face. A mismatched face is asserted
        // and skipped without being counted.
        if (!(image.width == w && image.height == h)) {
            Assert(image.width == w && image.height == h);
            return;
        }
        if (UploadLevel(target, image)) {
            counted += CountedBytes(image);
        }
    };

    // Example: faces 0 and 1 are unnamed and face 2 is "sky.png", so first is 2. Faces 0 and 1
    // then receive face 2's image, as every unnamed face reuses the image read last. A named face
    // that fails to load is skipped.
    if (cube->HasFaces()) {
        int first = 0;
        while (first < CubeTexture::FaceCount && cube->GetFacePath(first).empty()) {
            ++first;
        }
        const int i = first;
        if (!(i < 6)) {
            // No face is named: there is no image to build the cube from.
            Assert(i < 6);
        } else if (LoadFace(image, cube->GetFacePath(first))) {
            w = image.width;
            h = image.height;
            for (int face = 0; face < CubeTexture::FaceCount; ++face) {
                // An unnamed face reuses the image read last.
                if (face != first && !cube->GetFacePath(face).empty() &&
                    !LoadFace(image, cube->GetFacePath(face))) {
                    continue;
                }
                uploadFace(kCubeFaceTargets[face]);
            }
        }
    } else {
        // Without named faces, each face loads base + suffix, for example "sky.dds" gives
        // "sky_x_pos". A missing file skips its face, and the first face that loads sets the size.
        const std::string& path = cube->GetFacePath(0);
        const size_t dot = path.rfind('.');
        const std::string base = dot == std::string::npos ? path : path.substr(0, dot);
        static const char* const kSuffixes[CubeTexture::FaceCount] = {"_x_pos", "_x_neg", "_y_pos",
                                                                      "_y_neg", "_z_pos", "_z_neg"};
        static const GLenum kTargets[CubeTexture::FaceCount] = {
            GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
            GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
            GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
        for (int face = 0; face < CubeTexture::FaceCount; ++face) {
            if (!image.LoadFromFile(base + kSuffixes[face])) {
                continue;
            }
            if (w == 0 && h == 0) {
                w = image.width;
                h = image.height;
                if (w > _maxTextureSize || h > _maxTextureSize) {
                    Assert(false);
                }
            }
            uploadFace(kTargets[face]);
        }
    }
    // Added to the device total once, after all faces are done.
    _textureMemory += counted;
    glActiveTexture(GL_TEXTURE0 + _activeChannel);
    // The cube is marked uploaded even when no face was loaded.
    cube->wasUploaded = true;
}

// Mirrors ReleaseTexture. The count comes from the per-name record and is zeroed, so a second
// release subtracts 0. Unloading puts one texel on each of the six faces. Only destroying erases
// the record and deletes the name.
void RenderDeviceGLES2::ReleaseCubeTexture(CubeTexture* cube) {
    if (cube == nullptr) {
        Assert(false);
        return;
    }
    CubeTexture* tex = cube;
    const bool destroying = tex->pixelType == Texture::kDestroying;
    if (tex->_tex != 0 && tex->wasUploaded) {
        auto entry = _cubeTextureMemory.find(tex->_tex);
        const unsigned counted = entry != _cubeTextureMemory.end() ? entry->second : 0;
        if (entry != _cubeTextureMemory.end()) {
            entry->second = 0;
        }
        if (!destroying) {
            SelectScratchUnit();
            glBindTexture(GL_TEXTURE_CUBE_MAP, tex->_tex);
            for (GLenum target : kCubeFaceTargets) {
                UploadEmptyTexel(target);
            }
            glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
            glActiveTexture(GL_TEXTURE0 + _activeChannel);
        }
        SubtractTextureMemory(counted);
    } else if (tex->wasUploaded) {
        Assert(!tex->wasUploaded);
    }
    if (destroying && tex->_tex != 0) {
        _cubeTextureMemory.erase(tex->_tex);
        GLuint name = tex->_tex;
        glDeleteTextures(1, &name);
        tex->_tex = 0;
        tex->_filteringChanged = true;
        tex->_addressModeChanged = true;
    }
    tex->wasUploaded = false;
}

// Volume textures are not supported by this device, and each of these three entry points halts.
void RenderDeviceGLES2::UploadVolumeTexture(VolumeTexture*) {
    Halt("Not yet implemented");
}

void RenderDeviceGLES2::BindVolumeTexture(VolumeTexture*, int, int) {
    Halt("Not yet implemented");
}

void RenderDeviceGLES2::ReleaseVolumeTexture(VolumeTexture*) {
    Halt("Not yet implemented");
}

}  // namespace Render

// Render::Texture: the engine's 2D texture. A resource named by its id whose image
// file is found through the virtual file system, decoded into an in-memory image and
// uploaded by the render device; at once a Bindable (bound to a texture channel) and
// a Drawable (a quad of the image's drawn size that can be hit-tested).
//
// Sizes: _bitmap_* is the drawn size (the image's own size times the prescale),
// _rect_* the size of the GPU rectangle (padded to powers of two where the device
// needs them, times the prescale); texture coordinates are scaled between the two.
// Loading in two halves: DecodeImage reads and decodes the image and makes the mask
// apart from the texture (on a worker thread in the background load modes), and
// TakeDecodedImage hands the result to the texture on the main thread, before the
// upload. So the texture's sizes, image description and mask change only on the main
// thread: while a load runs, the readers that do not wait for it (layout, the hit
// test) see what the texture held when the load began, the sizes read from the image
// information before it (CreateFromXml) and no mask, never decoded state half
// written; drawing finishes the load first, as binding does, and so takes the
// decoded size. Upload, release and binding run on the main thread.
// Depends on Resource, Bindable, Drawable, the image, the opacity mask, the
// render device and the XML reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Core/Resource.h"
#include "Render/Bindable.h"
#include "Render/Drawable.h"
#include "Render/Image.h"
#include "Utils/FPoint.h"
#include "Utils/FRect.h"
#include "Utils/IPoint.h"
#include "Utils/OpacityMask.h"
#include "Utils/Vector3.h"
#include "Utils/Xml.h"

namespace Render {

// What decoding a texture's image yields, made without touching the texture: the
// image converted and padded for upload, the sizes it gives the texture, the name it
// was read from and the mask, when one was made or read.
struct DecodedImage {
    virtual ~DecodedImage();

    std::string path;
    Image image;
    int16_t bitmapWidth = 0;
    int16_t bitmapHeight = 0;
    int16_t rectWidth = 0;
    int16_t rectHeight = 0;
    // Null leaves the texture's mask as it is.
    std::unique_ptr<utils::OpacityMask> mask;
};

class Texture : public Resource, public Bindable, public Drawable {
public:
    typedef boost::intrusive_ptr<Texture> HardPtr;

    // Bits of _flags.
    static constexpr uint8_t kUploaded = 1;
    static constexpr uint8_t kDither = 2;
    static constexpr uint8_t kReleaseAfterUpload = 4;
    // The pixel type that marks a texture being destroyed: the device then deletes
    // its GL name instead of keeping it.
    static constexpr uint8_t kDestroying = 255;
    // What the texture object itself counts in GetMemoryInUse.
    static constexpr int kObjectMemory = 148;

    Texture();
    // A blank width x height RGBA texture with every byte set to fill, for pixels
    // that other code writes (glyph atlases, video frames).
    Texture(int width, int height, uint8_t fill);
    ~Texture() override;

    // A texture from a "texture" element of a resource description (null for a
    // null element); the caller registers it.
    static Texture* CreateFromXml(Xml::Element* element);

    // Resource
    const std::string& GetName() const override { return textureID; }
    int GetMemoryInUse() const override;
    void OnLoadRequested(ResourceLoadManager&) override {}
    void OnUnloadRequested(ResourceLoadManager&) override {}

    // Sets the sizes from the image information, without decoding the image.
    virtual void ReadInfo(const std::string& path);
    virtual bool NeedsUvScale() const;
    // Map texture coordinates of the image into the GPU rectangle; the quad's
    // corners and rectangle are left as they are.
    virtual void ScaleUvPoint(FPoint& uv) const;
    virtual void ScaleUvRect(math::Vector3& p0, math::Vector3& p1, math::Vector3& p2,
                             math::Vector3& p3, FRect& uv) const;
    virtual void ScaleUvRect2(FRect& rect, FRect& uv) const;
    // The hit test's core: true outside the rectangle and where the mask (when the
    // texture has an alpha limit) finds no opaque pixel.
    virtual bool IsTransparentAt(int x, int y) const;
    // Forgets the GPU texture without any GL call (the context is gone).
    virtual void ResetGpuState();
    // Reads and decodes the image (path, else the texture's own), sets the sizes and
    // builds or reads the opacity mask: DecodeImage and TakeDecodedImage on the
    // calling thread.
    void LoadImage(const std::string& path);
    // The decoding half of LoadImage, the opacity mask only when withMask is set.
    // It reads the texture's settings (path, pixel type, dither, prescale, alpha
    // limit) and writes nothing of it, so it may run on a worker while the main
    // thread uses the texture. Null when there is nothing to decode.
    virtual std::unique_ptr<DecodedImage> DecodeImage(const std::string& path, bool withMask) const;
    // A zero-filled block for the image as described, with the sizes as they are
    // (a blank texture whose data was released).
    std::unique_ptr<DecodedImage> MakeBlankImage() const;
    // Main thread: takes the image, the sizes, the name (when the texture has no path
    // yet) and the mask (when one was made) that DecodeImage or MakeBlankImage of
    // this texture gave. Null changes nothing.
    virtual void TakeDecodedImage(std::unique_ptr<DecodedImage> decoded);
    // Takes an image from memory instead of a file; builds no mask.
    virtual void SetImage(const Image& image);
    // Drops the pixel data; sizes and formats stay.
    virtual void ReleaseImageData();
    virtual void Upload(bool releaseImage);
    // Releases the GPU texture through the device and deletes the mask.
    virtual void DestroyGpuTexture();

    // LoadImage without building or reading a mask.
    void LoadImageWithoutMask(const std::string& path);
    // Finishes a load under way now, as binding does; nothing otherwise. For drawing
    // that reads the loaded size before anything binds the texture.
    void FinishLoadUnderWay();

    // Bindable
    bool IsEmpty() const override { return _tex == 0 || !WasUploaded(); }
    void Bind(int channel = 0, int drawFlags = 0) override;
    unsigned GetHandle() const override { return _tex; }
    int GetKind() const override { return BindableKind::Texture; }

    // Drawable
    int GetWidth() const override { return _bitmap_width; }
    int GetHeight() const override { return _bitmap_height; }
    bool HitTest(int x, int y) const override { return !IsTransparentAt(x, y); }
    // The whole texture at the position, in a sprite batch, with the device's
    // current blend mode.
    void AddToBatch(SpriteBatch& batch, const FPoint& position) override;
    // The four corners of the whole texture: (xStart, yStart), (xStart, yEnd),
    // (xEnd, yEnd), (xEnd, yStart); a load under way is finished first.
    void AddVertices(std::vector<Vertex>& out, float z, Color color) override;

    // Drawing in the device's current colour. The texture is bound first unless it is
    // already the current one; an opaque texture in an opaque colour is drawn with
    // blending off.
    virtual void DrawRect(const FRect& rect, const FRect& uv);
    // The whole texture at a position, its texture corners turned by an orientation
    // code 0 to 3 (the quad itself is not turned).
    virtual void Draw(const FPoint& position, int orientation);
    // A part given in the texture's drawn pixels, stretched over rect.
    virtual void DrawCut(const FRect& rect, const FRect& source);
    // The same with the texture already bound.
    virtual void DrawRectBound(const FRect& rect, const FRect& uv);
    virtual void DrawBound(const FPoint& position, int orientation);
    virtual void DrawCutBound(const FRect& rect, const FRect& source);
    void Draw(const IPoint& p);
    void Draw(int x, int y);

    bool WasUploaded() const { return (_flags & kUploaded) != 0; }
    void SetUploaded(bool uploaded) { SetFlag(kUploaded, uploaded); }
    bool IsDithered() const { return (_flags & kDither) != 0; }
    void SetDither(bool dither) { SetFlag(kDither, dither); }
    bool ReleasesImageAfterUpload() const { return (_flags & kReleaseAfterUpload) != 0; }
    void SetReleaseImageAfterUpload(bool release) { SetFlag(kReleaseAfterUpload, release); }

    // A prescale multiplies the picture's sides into the 16-bit sizes, so it must be
    // a finite number of at most kLargestPrescale either way. CheckedPrescale gives
    // a sound value back; any other is reported (naming the owner) and gives 1.
    static constexpr float kLargestPrescale = 32767.0f;
    static float CheckedPrescale(float value, const std::string& owner);

    float GetPrescaleX() const { return _prescaleX; }
    float GetPrescaleY() const { return _prescaleY; }
    void SetPrescale(float x, float y) {
        _prescaleX = x;
        _prescaleY = y;
    }
    int GetRectWidth() const { return _rect_width; }
    int GetRectHeight() const { return _rect_height; }
    const utils::OpacityMask* GetMask() const { return _mask.get(); }

    std::string textureID;
    // The image name as given, usually without extension.
    std::string path;
    Image image;
    // The GL name; 0 while there is none.
    unsigned _tex = 0;
    // The layout the image is converted to before upload; 0 keeps the decoded one.
    uint8_t pixelType = EnginePixelType::Default;
    // 0: no opacity mask; otherwise alpha above this counts as opaque.
    uint8_t alphaLimit = 0;

protected:
    void SetFlag(uint8_t bit, bool on) { _flags = on ? (_flags | bit) : (_flags & ~bit); }
    // Scales the drawn and GPU sizes by the prescale (reporting sizes below 1 when
    // check is set).
    void ApplyPrescale(bool check);
    void ApplyPrescale(DecodedImage& decoded) const;
    // Converts to pixelType and pads where the device needs it (uncompressed only).
    void PrepareImage(Image& target) const;
    // The mask read from the file beside the image or built from its alpha; null
    // when there is none to make.
    std::unique_ptr<utils::OpacityMask> BuildMask(const Image& decoded,
                                                  const std::string& canonicalPath) const;
    // Binds to channel 0 unless this texture's GL texture is the current one.
    void BindForDrawing();
    // Marks another texture loaded or not, for kinds that load and upload textures
    // of their own on those textures' behalf.
    static void SetLoadedMark(Texture& texture, bool loaded) { texture._is_loaded = loaded; }

    float _prescaleX = 1.0f;
    float _prescaleY = 1.0f;
    int16_t _rect_width = 0;
    int16_t _rect_height = 0;
    int16_t _bitmap_width = 0;
    int16_t _bitmap_height = 0;
    std::unique_ptr<utils::OpacityMask> _mask;
    uint8_t _flags = kDither | kReleaseAfterUpload;
};

}  // namespace Render

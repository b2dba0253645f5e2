// Sprites: named drawables over a texture.
//
// A Render::Sprite is a resource that stands for a texture: it forwards size, hit
// test and drawing to it, and using the sprite uses the texture, so that loading a
// sprite loads its image. A Render::PolygonalSprite is cut out of an atlas as a
// list of triangles: only the triangles are drawn and hit. Main thread only.
// Depends on resources, textures, the sprite batch and the XML readers.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Core/Resource.h"
#include "Render/Drawable.h"
#include "Render/Texture.h"
#include "Render/VertexDeclaration.h"
#include "Utils/Xml.h"

namespace Render {

class SpriteBatch;

class Sprite : public Resource, public Drawable {
public:
    // From a resource element: "id" (required) names the sprite, "path" (joined to
    // the section's "basePath") its own texture.
    explicit Sprite(const Xml::Element* xe);
    ~Sprite() override;

    // Wraps a drawable made elsewhere; the name starts empty.
    static Sprite* SpriteFromDrawable(Texture* drawable);

    const std::string& GetName() const override { return _name; }
    void SetName(const std::string& name) { _name = name; }
    int GetMemoryInUse() const override;
    // Loading and unloading the sprite begin and end a use of its texture.
    void Load(int mode) override;
    void Unload(int mode) override;
    void OnLoadRequested(ResourceLoadManager& manager) override;
    void OnUnloadRequested(ResourceLoadManager& manager) override;

    int GetWidth() const override;
    int GetHeight() const override;
    bool HitTest(int x, int y) const override;
    void AddToBatch(SpriteBatch& batch, const FPoint& position) override;
    void AddVertices(std::vector<Vertex>& out, float z, Color color) override;

    Texture* GetTexture() const { return _texture.get(); }

protected:
    explicit Sprite(Texture* drawable);

    std::string _name;
    boost::intrusive_ptr<Texture> _texture;
};

class PolygonalSprite : public Sprite {
public:
    // A frame element of a sheet: "path" names it, "x" and "y" place it in the atlas,
    // "frameWidth" and "frameHeight" are its size and "triangle" children hold its
    // geometry as three points "x,y" each (16-bit integers).
    PolygonalSprite(const Xml::Element* xe, Texture* atlas);

    struct Triangle {
        float x0, y0, x1, y1, x2, y2;
        float u0, v0, u1, v1, u2, v2;
    };

    int GetMemoryInUse() const override;
    int GetWidth() const override { return _frameWidth; }
    int GetHeight() const override { return _frameHeight; }
    // True inside a triangle (edges excluded) where the atlas is not transparent;
    // the point is in frame pixels.
    bool HitTest(int x, int y) const override;
    // Each triangle becomes a quad whose second triangle is degenerate.
    void AddToBatch(SpriteBatch& batch, const FPoint& position) override;
    void AddVertices(std::vector<Vertex>& out, float z, Color color) override;

    const std::vector<Triangle>& GetTriangles() const { return _triangles; }

private:
    std::vector<Triangle> _triangles;
    int32_t _x = 0;
    int32_t _y = 0;
    int32_t _frameWidth = 0;
    int32_t _frameHeight = 0;
};

// Reads the three points of a triangle text ("0,0 64,0 64,32"). Returns false when
// the text does not parse; the points read before the failure are kept and the
// rest are 0.
bool ParseTrianglePoints(const char* text, int16_t (&points)[6]);

}  // namespace Render

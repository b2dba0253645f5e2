// Sprites and polygonal sprites.
#include "Render/Sprite.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "Core/ResourceFactory.h"
#include "Core/ResourceLoadManager.h"
#include "File/Path.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/SpriteBatch.h"
#include "Utils/Checks.h"

namespace Render {

namespace {

// The section's "basePath" joined to the element's "path".
std::string ElementPath(const Xml::Element* xe) {
    // Sprites draw one texture and pass load, unload and load requests on to it. PolygonalSprite
    // instead holds triangles read from a frame's "triangle" children, each giving three "x,y"
    // pairs in frame pixels, and finds their texture coordinates by adding the frame's atlas
    // position (x, y) and dividing by the atlas size. Its hit test finds the triangle that
    // contains a point and then checks the atlas texel at the offset position, and it draws each
    // triangle as four vertices with the first repeated.
    std::string path = Xml::GetStringAttributeOr(xe, "path", "");
    const Xml::Element* parent = xe->parent();
    if (parent != nullptr && parent->type() == rapidxml::node_element &&
        Xml::HasAttribute(parent, "basePath")) {
        path = Path::Combine(Xml::GetStringAttribute(parent, "basePath"), path);
    }
    return path;
}

// One signed 16-bit integer: an optional sign and at least one digit.
bool ParseShort(const char*& p, int16_t& value) {
    const char* s = p;
    bool negative = false;
    // Digits are read without the sign, so the magnitude may reach 32768 for "-32768", while
    // "32768" is rejected by the range check once the sign is applied.
    if (*s == '-' || *s == '+') {
        negative = *s == '-';
        ++s;
    }
    if (!std::isdigit(static_cast<unsigned char>(*s))) {
        return false;
    }
    long v = 0;
    while (std::isdigit(static_cast<unsigned char>(*s))) {
        v = v * 10 + (*s - '0');
        // Stopping once the magnitude passes 32768 keeps a long run of digits from overflowing.
        if (v > 32768) {
            return false;
        }
        ++s;
    }
    if (negative) {
        v = -v;
    }
    if (v < -32768 || v > 32767) {
        return false;
    }
    value = static_cast<int16_t>(v);
    // p advances only on success, so a failed parse leaves the caller's position unchanged.
    p = s;
    return true;
}

}  // namespace

bool ParseTrianglePoints(const char* text, int16_t (&points)[6]) {
    // The points start at zero, so after a failure the unparsed ones read 0.
    for (int16_t& v : points) {
        v = 0;
    }
    const char* p = text != nullptr ? text : "";
    for (int i = 0; i < 3; ++i) {
        // Whitespace may come before each pair but not around the comma; for example, " 0,0
        // 10,0\n0,10" parses, while "0, 0" fails, and any text after the third pair is ignored.
        while (std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
        }
        if (!ParseShort(p, points[i * 2])) {
            return false;
        }
        if (*p != ',') {
            return false;
        }
        ++p;
        if (!ParseShort(p, points[i * 2 + 1])) {
            return false;
        }
    }
    return true;
}

Sprite::Sprite(const Xml::Element* xe) {
    Assert(xe);
    // A null element leaves the sprite with an empty name and no texture.
    if (xe == nullptr) {
        return;
    }
    _name = Xml::GetStringAttribute(xe, "id");
    _texture = resourceFactory->CreateTexture(ElementPath(xe));
}

Sprite::Sprite(Texture* drawable) : _texture(drawable) {}

Sprite::~Sprite() = default;

Sprite* Sprite::SpriteFromDrawable(Texture* drawable) {
    return new Sprite(drawable);
}

int Sprite::GetMemoryInUse() const {
    return static_cast<int>(_name.capacity()) + 64;
}

void Sprite::Load(int mode) {
    // As in the sheet, BeginUse runs only when the sprite goes from unloaded to loaded, keeping it
    // paired with EndUse.
    if (!IsLoaded() && _texture) {
        _texture->BeginUse(mode);
    }
    Resource::Load(mode);
}

void Sprite::Unload(int mode) {
    if (IsLoaded() && _texture) {
        _texture->EndUse(mode);
    }
    Resource::Unload(mode);
}

void Sprite::OnLoadRequested(ResourceLoadManager& manager) {
    if (_texture) {
        manager.RequestLoad(_texture.get());
    }
}

void Sprite::OnUnloadRequested(ResourceLoadManager& manager) {
    if (_texture) {
        manager.RequestUnload(_texture.get());
    }
}

int Sprite::GetWidth() const {
    return _texture ? _texture->GetWidth() : 0;
}

int Sprite::GetHeight() const {
    return _texture ? _texture->GetHeight() : 0;
}

bool Sprite::HitTest(int x, int y) const {
    // A sprite with no texture never hits.
    return _texture && !_texture->IsTransparentAt(x, y);
}

void Sprite::AddToBatch(SpriteBatch& batch, const FPoint& position) {
    if (_texture) {
        batch.DrawTexture(_texture.get(), device->GetBlendMode(), position);
    }
}

void Sprite::AddVertices(std::vector<Vertex>& out, float z, Color color) {
    if (_texture) {
        _texture->AddVertices(out, z, color);
    }
}

PolygonalSprite::PolygonalSprite(const Xml::Element* xe, Texture* atlas) : Sprite(atlas) {
    Assert(xe);
    if (xe == nullptr) {
        return;
    }
    std::string name = ElementPath(xe);
    // Backslashes become forward slashes before canonicalizing, so paths written either way give
    // the same name.
    for (char& c : name) {
        if (c == '\\') {
            c = '/';
        }
    }
    _name = Path::RemoveExtension(Path::Canonicalize(name));
    _frameWidth = Xml::GetIntAttributeOr(xe, "frameWidth", 0);
    _frameHeight = Xml::GetIntAttributeOr(xe, "frameHeight", 0);
    _x = Xml::GetIntAttributeOr(xe, "x", 0);
    _y = Xml::GetIntAttributeOr(xe, "y", 0);
    const int count = Xml::GetIntAttributeOr(xe, "count", 0);
    // The announced count is only a reserve hint, capped at 65536; the triangles actually read
    // decide the size.
    if (count > 0 && count <= 65536) {
        _triangles.reserve(static_cast<size_t>(count));
    }

    std::vector<int16_t> points;
    for (const Xml::Element* t = xe->first_node("triangle"); t != nullptr;
         t = t->next_sibling("triangle")) {
        int16_t p[6];
        const bool ok = ParseTrianglePoints(t->value(), p);
        if (!ok) {
            // A bad triangle is reported, and its six values, zeroed or partly parsed, are still
            // appended.
            ReportError("Failed to parse polygon geometry", "ok", __FILE__, __LINE__);
        }
        points.insert(points.end(), p, p + 6);
    }

    const float w = atlas != nullptr ? static_cast<float>(atlas->GetWidth()) : 0.0f;
    const float h = atlas != nullptr ? static_cast<float>(atlas->GetHeight()) : 0.0f;
    // The frame position comes from the file as it stands: summed in 64 bits.
    auto u = [&](int16_t px) { return w > 0 ? float(int64_t(px) + _x) / w : 0.0f; };
    auto v = [&](int16_t py) { return h > 0 ? float(int64_t(py) + _y) / h : 0.0f; };
    // For example, with a 256-pixel-wide atlas, _x 64 and px 32, u is 96 / 256 = 0.375; without an
    // atlas size, every coordinate is 0.
    for (size_t i = 0; i + 6 <= points.size(); i += 6) {
        const int16_t* p = &points[i];
        Triangle t;
        t.x0 = p[0];
        t.y0 = p[1];
        t.x1 = p[2];
        t.y1 = p[3];
        t.x2 = p[4];
        t.y2 = p[5];
        t.u0 = u(p[0]);
        t.v0 = v(p[1]);
        t.u1 = u(p[2]);
        t.v1 = v(p[3]);
        t.u2 = u(p[4]);
        t.v2 = v(p[5]);
        _triangles.push_back(t);
    }
}

int PolygonalSprite::GetMemoryInUse() const {
    return static_cast<int>(_name.capacity() + 48 * _triangles.capacity() + 36);
}

bool PolygonalSprite::HitTest(int x, int y) const {
    const float px = static_cast<float>(x);
    const float py = static_cast<float>(y);
    for (const Triangle& t : _triangles) {
        // s and r are the point's barycentric weights scaled by twice the signed triangle area a;
        // the point is inside when both share the sign of a and their sum stays below it.
        float s = t.y0 * t.x2 - t.x0 * t.y2 + (t.y2 - t.y0) * px + (t.x0 - t.x2) * py;
        float r = t.x0 * t.y1 - t.y0 * t.x1 + (t.y0 - t.y1) * px + (t.x1 - t.x0) * py;
        if ((s < 0) != (r < 0)) {
            continue;
        }
        float a = -t.y1 * t.x2 + t.y0 * (t.x2 - t.x1) + t.x0 * (t.y1 - t.y2) + t.x1 * t.y2;
        if (a < 0) {
            s = -s;
            r = -r;
            a = -a;
        }
        // Points exactly on an edge fail the strict tests and count as outside.
        if (s > 0 && r > 0 && s + r < a) {
            // A point beyond the range of texel positions lies on no texel.
            const int64_t ax = int64_t(x) + _x;
            const int64_t ay = int64_t(y) + _y;
            if (ax < INT32_MIN || ax > INT32_MAX || ay < INT32_MIN || ay > INT32_MAX) {
                return false;
            }
            return _texture && !_texture->IsTransparentAt(int(ax), int(ay));
        }
    }
    // A point that lies in no triangle misses, even where the texture is opaque.
    return false;
}

void PolygonalSprite::AddToBatch(SpriteBatch& batch, const FPoint& position) {
    const Color c = device->GetCurrentColor();
    // Every corner gets the device's current color, and the blend mode is the device's current
    // one, as for plain sprites.
    const Color colors[4] = {c, c, c, c};
    const BlendMode blend = device->GetBlendMode();
    for (const Triangle& t : _triangles) {
        const math::Vector3 p0(position.x + t.x0, position.y + t.y0, 0.0f);
        // The batch takes four corners, so the fourth repeats the first and the triangle is drawn
        // as a degenerate quad.
        const math::Vector3 corners[4] = {
            p0, math::Vector3(position.x + t.x1, position.y + t.y1, 0.0f),
            math::Vector3(position.x + t.x2, position.y + t.y2, 0.0f), p0};
        const FPoint uv[4] = {FPoint(t.u0, t.v0), FPoint(t.u1, t.v1), FPoint(t.u2, t.v2),
                              FPoint(t.u0, t.v0)};
        batch.DrawWithShader(_texture.get(), blend, corners, colors, uv);
    }
}

void PolygonalSprite::AddVertices(std::vector<Vertex>& out, float z, Color color) {
    // Four vertices per triangle, with the first repeated, match the four-corner layout that
    // AddToBatch uses.
    out.reserve(out.size() + _triangles.size() * 4);
    auto vertex = [&](float x, float y, float u, float v) {
        out.emplace_back(x, y, z, color, u, v);
    };
    for (const Triangle& t : _triangles) {
        vertex(t.x0, t.y0, t.u0, t.v0);
        vertex(t.x1, t.y1, t.u1, t.v1);
        vertex(t.x2, t.y2, t.u2, t.v2);
        vertex(t.x0, t.y0, t.u0, t.v0);
    }
}

}  // namespace Render

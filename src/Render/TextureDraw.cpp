// The drawing operations of Render::Texture: quads through the immediate drawing
// functions, with the texture bound only when it is not the current one, and the
// quad of the whole texture for sprite batches and vertex lists.
#include "Render/RenderFunc.h"
#include "Render/SpriteBatch.h"
#include "Render/Texture.h"

namespace Render {

namespace {

// Opaque textures drawn in an opaque colour need no blending. `anyBlend` also takes
// the shortcut under blend modes other than normal alpha blending.
bool DrawsOpaque(bool anyBlend) {
    Texture* current = device->GetCurrentTexture();
    if (current == nullptr || current->image.hasAlpha || device->GetCurrentColor().alpha != 255) {
        return false;
    }
    return anyBlend || device->GetBlendMode() == BlendMode::Normal;
}

template <class DrawFn>
void DrawWithShortcut(bool anyBlend, DrawFn draw) {
    if (DrawsOpaque(anyBlend)) {
        const BlendMode previous = device->GetBlendMode();
        device->SetBlendMode(BlendMode::Disable);
        draw();
        device->SetBlendMode(previous);
    } else {
        draw();
    }
}

}  // namespace

void Texture::BindForDrawing() {
    Texture* current = device->GetCurrentTexture();
    if (current == nullptr || _tex == 0 || current->_tex != _tex) {
        Bind(0, 0);
    }
}

void Texture::DrawRect(const FRect& rect, const FRect& uv) {
    BindForDrawing();
    DrawRectBound(rect, uv);
}

void Texture::Draw(const FPoint& position, int orientation) {
    BindForDrawing();
    DrawBound(position, orientation);
}

void Texture::DrawCut(const FRect& rect, const FRect& source) {
    BindForDrawing();
    DrawCutBound(rect, source);
}

void Texture::Draw(const IPoint& p) {
    Draw(p.x, p.y);
}

void Texture::Draw(int x, int y) {
    // The quad takes the drawn size of the loaded image: binding first finishes a load
    // under way, and DrawRect then finds the texture current.
    BindForDrawing();
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    DrawRect(FRect(fx, fx + _bitmap_width, fy, fy + _bitmap_height), FRect(0, 1, 0, 1));
}

void Texture::DrawRectBound(const FRect& rect, const FRect& uv) {
    FRect r = rect;
    FRect u = uv;
    ScaleUvRect2(r, u);
    DrawWithShortcut(false, [&] { Render::DrawRect(r, u); });
}

void Texture::DrawBound(const FPoint& position, int orientation) {
    FRect r(position.x, position.x + _bitmap_width, position.y, position.y + _bitmap_height);
    FRect u(0, 1, 0, 1);
    ScaleUvRect2(r, u);
    DrawWithShortcut(true, [&] { Render::DrawRectOriented(r, u, orientation); });
}

void Texture::DrawCutBound(const FRect& rect, const FRect& source) {
    const float w = static_cast<float>(GetWidth());
    const float h = static_cast<float>(GetHeight());
    const float iw = w != 0 ? 1.0f / w : 0.0f;
    const float ih = h != 0 ? 1.0f / h : 0.0f;
    FRect u(source.xStart * iw, source.xEnd * iw, source.yStart * ih, source.yEnd * ih);
    FRect r = rect;
    ScaleUvRect2(r, u);
    DrawWithShortcut(false, [&] { Render::DrawRect(r, u); });
}

void Texture::AddToBatch(SpriteBatch& batch, const FPoint& position) {
    batch.DrawTexture(this, device->GetBlendMode(), position);
}

void Texture::FinishLoadUnderWay() {
    if (IsLoading()) {
        WaitForLoading();
    }
}

void Texture::AddVertices(std::vector<Vertex>& out, float z, Color color) {
    FinishLoadUnderWay();
    FRect r(IRect(0, 0, _bitmap_width, _bitmap_height));
    FRect u(0, 1, 0, 1);
    ScaleUvRect2(r, u);
    auto add = [&](float x, float y, float tu, float tv) {
        out.emplace_back(x, y, z, color, tu, tv);
    };
    add(r.xStart, r.yStart, u.xStart, u.yStart);
    add(r.xStart, r.yEnd, u.xStart, u.yEnd);
    add(r.xEnd, r.yEnd, u.xEnd, u.yEnd);
    add(r.xEnd, r.yStart, u.xEnd, u.yStart);
}

}  // namespace Render

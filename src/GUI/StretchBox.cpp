// The stretch box: reading the box, the partition of a rectangle into cells, and
// drawing and hit testing the cells.
#include "GUI/StretchBox.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Core/ResourceManager.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Render/Texture.h"
#include "Utils/Checks.h"
#include "Utils/FRect.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"

namespace GUI {

namespace {

// The "stripe" children of a stripe-list element, appended in document order.
void LoadStripeList(rapidxml::xml_node<char>* list, StretchBox::Stripes& stripes) {
    for (rapidxml::xml_node<char>* elem = list->first_node("stripe", 0, true); elem != NULL;
         elem = elem->next_sibling("stripe", 0, true)) {
        StretchBox::Stripe stripe;
        stripe.Load(elem);
        stripes.push_back(stripe);
    }
}

bool IsInnerStripe(size_t index, size_t count) {
    return index > 0 && index + 1 < count;
}

// A texture pixel coordinate; far outside values (from huge stripe sizes) stay far
// outside instead of overflowing.
int ToTexturePixel(float value) {
    if (!(value > -1.0e9f)) {
        return -1000000000;
    }
    return value < 1.0e9f ? static_cast<int>(value) : 1000000000;
}

// The part of the plane z = 0 of the current drawing space that can reach the
// screen, as a rectangle holding it: the corners of the clip square taken back
// through the model-view and projection matrices. False when the plane shows
// nothing (it is seen edge on: the mapping has no inverse). When the plane
// reaches the eye's own plane within the screen (a perspective up to the
// horizon), the part is unbounded and the rectangle holds everything.
bool StretchBoxVisibleArea(Render::RenderDeviceInterface& device, FRect& area) {
    const math::Matrix4 m =
        device.GetMatrix(MatrixMode::ModelView) * device.GetMatrix(MatrixMode::Projection);
    // A point (x, y, 0, 1) reaches clip space (x, y and w) as (x, y, 1) times h.
    const double h[3][3] = {{m.m[0][0], m.m[0][1], m.m[0][3]},
                            {m.m[1][0], m.m[1][1], m.m[1][3]},
                            {m.m[3][0], m.m[3][1], m.m[3][3]}};
    // The inverse up to a factor, which the division by w below cancels: the
    // adjugate, whose element (i, j) is the cofactor of h[j][i].
    double adjugate[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const int r0 = (j + 1) % 3;
            const int r1 = (j + 2) % 3;
            const int c0 = (i + 1) % 3;
            const int c1 = (i + 2) % 3;
            adjugate[i][j] = h[r0][c0] * h[r1][c1] - h[r0][c1] * h[r1][c0];
        }
    }
    const double determinant =
        h[0][0] * adjugate[0][0] + h[0][1] * adjugate[1][0] + h[0][2] * adjugate[2][0];
    if (!(std::fabs(determinant) > 0.0) || !std::isfinite(determinant)) {
        return false;
    }
    const double far = std::numeric_limits<double>::infinity();
    double xMin = far, xMax = -far, yMin = far, yMax = -far;
    int positive = 0;
    int negative = 0;
    for (const double u : {-1.0, 1.0}) {
        for (const double v : {-1.0, 1.0}) {
            const double x = u * adjugate[0][0] + v * adjugate[1][0] + adjugate[2][0];
            const double y = u * adjugate[0][1] + v * adjugate[1][1] + adjugate[2][1];
            const double w = u * adjugate[0][2] + v * adjugate[1][2] + adjugate[2][2];
            positive += w > 0.0 ? 1 : 0;
            negative += w < 0.0 ? 1 : 0;
            xMin = std::min(xMin, x / w);
            xMax = std::max(xMax, x / w);
            yMin = std::min(yMin, y / w);
            yMax = std::max(yMax, y / w);
        }
    }
    // w is linear over the square: of one sign at all four corners, it is nowhere
    // 0 within, and the part is the bounded quadrilateral of the corners.
    if (positive != 4 && negative != 4) {
        area = StretchBox::kEverywhere;
        return true;
    }
    // Held to what a float holds; a part that wide only means "all of it".
    const double most = std::numeric_limits<float>::max();
    area = FRect(static_cast<float>(std::clamp(xMin, -most, most)),
                 static_cast<float>(std::clamp(xMax, -most, most)),
                 static_cast<float>(std::clamp(yMin, -most, most)),
                 static_cast<float>(std::clamp(yMax, -most, most)));
    return true;
}

}  // namespace

const FRect StretchBox::kEverywhere(-std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::infinity());

void StretchBox::Stripe::Load(rapidxml::xml_node<char>* elem) {
    size = utils::ParseInt(Xml::GetStringAttribute(elem, "size").c_str());
    const std::string type = Xml::GetStringAttribute(elem, "type");
    if (utils::Equals(type.c_str(), "stretched")) {
        stretched = true;
    } else if (utils::Equals(type.c_str(), "fixed")) {
        stretched = false;
    } else {
        Assert(false);
        stretched = false;
    }
    Assert(size > 0);
    // Taken as 1: a stripe of no or negative size would leave its cell without
    // texture, or lend the stretched stripes the length it takes away.
    if (size < 1) {
        size = 1;
    }
}

StretchBox::StretchBox() : _texture(NULL), _mode(Stretch), _noCenter(false) {}

void StretchBox::Load(rapidxml::xml_node<char>* elem) {
    if (elem == NULL) {
        return;
    }
    // A missing attribute is reported by the required read.
    const std::string textureId = Xml::GetStringAttribute(elem, "texture");
    if (Xml::HasAttribute(elem, "texture")) {
        _texture = ResourceManager::Instance().Get<Render::Texture>(textureId);
    }
    std::string mode;
    if (Xml::TryGetAttribute(elem, "mode", mode)) {
        if (utils::Equals(mode.c_str(), "stretch")) {
            _mode = Stretch;
        } else if (utils::Equals(mode.c_str(), "tile") || utils::Equals(mode.c_str(), "tiled")) {
            _mode = Tile;
        } else {
            Assert(false);
        }
    }
    if (Xml::HasAttribute(elem, "no_center")) {
        _noCenter = true;
    }
    for (rapidxml::xml_node<char>* child = elem->first_node(); child != NULL;
         child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element) {
            continue;
        }
        const std::string childName(child->name(), child->name_size());
        if (childName == "verticalStripes") {
            LoadStripeList(child, _verticalStripes);
        } else if (childName == "horizontalStripes") {
            LoadStripeList(child, _horizontalStripes);
        }
    }
    const int left = Xml::GetIntAttributeOr(elem, "left", 0);
    const int right = Xml::GetIntAttributeOr(elem, "right", 0);
    const int top = Xml::GetIntAttributeOr(elem, "top", 0);
    const int bottom = Xml::GetIntAttributeOr(elem, "bottom", 0);

    if (!_texture) {
        Assert(false);
        return;
    }
    if (_verticalStripes.empty()) {
        MakeVerticalStripes(top, bottom);
    } else {
        Assert(top == 0 && bottom == 0);
    }
    if (_horizontalStripes.empty()) {
        MakeHorizontalStripes(left, right);
    } else {
        Assert(left == 0 && right == 0);
    }
}

void StretchBox::MakeHorizontalStripes(int left, int right) {
    _horizontalStripes.clear();
    const int width = _texture ? _texture->GetWidth() : 0;
    if (left > 0) {
        _horizontalStripes.push_back(Stripe(left, false));
    }
    // Margins wider than the texture leave the middle stripe its 0 or negative size,
    // so that the right stripe keeps its place at the texture's right edge.
    _horizontalStripes.push_back(Stripe(static_cast<int32_t>(int64_t{width} - left - right), true));
    if (right > 0) {
        _horizontalStripes.push_back(Stripe(right, false));
    }
}

void StretchBox::MakeVerticalStripes(int top, int bottom) {
    _verticalStripes.clear();
    const int height = _texture ? _texture->GetHeight() : 0;
    if (bottom > 0) {
        _verticalStripes.push_back(Stripe(bottom, false));
    }
    _verticalStripes.push_back(Stripe(static_cast<int32_t>(int64_t{height} - top - bottom), true));
    if (top > 0) {
        _verticalStripes.push_back(Stripe(top, false));
    }
}

StretchBox::Partition StretchBox::Divide(const Stripes& stripes, float length) {
    float stretchedSum = 0.0f;
    float free = length;
    for (const Stripe& stripe : stripes) {
        if (stripe.stretched) {
            stretchedSum += static_cast<float>(stripe.size);
        } else {
            free -= static_cast<float>(stripe.size);
        }
    }
    const float scale = stretchedSum > 0.0f && free > 0.0f ? free / stretchedSum : 0.0f;
    Partition partition;
    partition.screen.reserve(stripes.size() + 1);
    partition.texture.reserve(stripes.size() + 1);
    partition.screen.push_back(0.0f);
    partition.texture.push_back(0);
    for (const Stripe& stripe : stripes) {
        const float size = static_cast<float>(stripe.size);
        partition.screen.push_back(partition.screen.back() +
                                   (stripe.stretched ? size * scale : size));
        partition.texture.push_back(partition.texture.back() + stripe.size);
    }
    return partition;
}

float StretchBox::U(float pixels) const {
    const int width = _texture->GetWidth();
    return width != 0 ? pixels / static_cast<float>(width) : 0.0f;
}

float StretchBox::V(float pixels) const {
    const int height = _texture->GetHeight();
    return height != 0 ? pixels / static_cast<float>(height) : 0.0f;
}

int64_t StretchBox::Draw(float x1, float x2, float y1, float y2) {
    if (!_texture) {
        Assert(false);
        return 0;
    }
    Render::RenderDeviceInterface* device = Render::device;
    _texture->Bind(0, 0);
    const BlendMode previousBlend = device->GetBlendMode();
    Render::Texture* current = device->GetCurrentTexture();
    const bool blendingOff =
        current != NULL && !current->image.hasAlpha && device->GetCurrentColor().alpha == 255;
    if (blendingOff) {
        device->SetBlendMode(BlendMode::Disable);
    }

    device->SetMatrixMode(MatrixMode::ModelView);
    device->PushMatrix();
    device->Translate(math::Vector3(x1, y1, 0.0f));
    float width = x2 - x1;
    float height = y2 - y1;
    if (width < 0.0f || height < 0.0f) {
        device->Scale(width < 0.0f ? -1.0f : 1.0f, height < 0.0f ? -1.0f : 1.0f, 1.0f);
        width = std::fabs(width);
        height = std::fabs(height);
    }
    // Tiles are drawn only where the screen shows the box.
    FRect visible = kEverywhere;
    const bool shown = _mode != Tile || StretchBoxVisibleArea(*device, visible);
    const Partition columns = Divide(_horizontalStripes, width);
    const Partition rows = Divide(_verticalStripes, height);
    int64_t quads = 0;
    for (size_t i = 0; shown && i < _horizontalStripes.size(); ++i) {
        for (size_t j = 0; j < _verticalStripes.size(); ++j) {
            if (_noCenter && IsInnerStripe(i, _horizontalStripes.size()) &&
                IsInnerStripe(j, _verticalStripes.size())) {
                continue;
            }
            const float cx1 = columns.screen[i];
            const float cx2 = columns.screen[i + 1];
            const float cy1 = rows.screen[j];
            const float cy2 = rows.screen[j + 1];
            const float tx = static_cast<float>(columns.texture[i]);
            const float ty = static_cast<float>(rows.texture[j]);
            if (_mode == Tile) {
                quads += DrawTiled(cx1, cy1, cx2 - cx1, cy2 - cy1, tx, ty,
                                   _horizontalStripes[i].size, _verticalStripes[j].size, visible);
            } else {
                DrawStretched(cx1, cx2, cy1, cy2, tx, static_cast<float>(columns.texture[i + 1]),
                              ty, static_cast<float>(rows.texture[j + 1]));
                ++quads;
            }
        }
    }
    device->SetMatrixMode(MatrixMode::ModelView);
    device->PopMatrix();
    if (blendingOff) {
        device->SetBlendMode(previousBlend);
    }
    return quads;
}

void StretchBox::DrawStretched(float x1, float x2, float y1, float y2, float tx1, float tx2,
                               float ty1, float ty2) const {
    FRect rect(x1, x2, y1, y2);
    FRect uv(U(tx1), U(tx2), V(ty1), V(ty2));
    _texture->ScaleUvRect2(rect, uv);
    Render::DrawRect(rect, uv);
}

int64_t StretchBox::DrawTiled(float x, float y, float w, float h, float tx, float ty, int tw,
                              int th, const FRect& visible) const {
    int64_t tiles = 0;
    ForEachTile(
        x, y, w, h, tx, ty, tw, th,
        [this, &tiles](FRect rect, const FRect& pixels) {
            FRect uv(U(pixels.xStart), U(pixels.xEnd), V(pixels.yStart), V(pixels.yEnd));
            _texture->ScaleUvRect2(rect, uv);
            Render::DrawRect(rect, uv);
            ++tiles;
        },
        visible);
    return tiles;
}

int64_t StretchBox::WholeTiles(float length, float tile) {
    const float count = length / tile;
    const int64_t most = int64_t{1} << 62;
    if (!(count > -static_cast<float>(most))) {
        return count == count ? -most : 0;
    }
    return count < static_cast<float>(most) ? static_cast<int64_t>(count) : most;
}

StretchBox::TileRange StretchBox::VisibleTiles(float origin, float tile, int64_t last, float from,
                                               float to) {
    const double q1 = (static_cast<double>(from) - origin) / tile;
    const double q2 = (static_cast<double>(to) - origin) / tile;
    if (q1 != q1 || q2 != q2) {
        return TileRange{0, last};
    }
    // Tile a covers a to a + 1 in tiles from the origin, the cut one too, in the
    // direction of the tile's sign.
    const double lowest = std::floor(std::min(q1, q2)) - 1.0;
    const double highest = std::floor(std::max(q1, q2)) + 1.0;
    if (highest < 0.0 || lowest > static_cast<double>(last)) {
        return TileRange{1, 0};
    }
    return TileRange{lowest > 0.0 ? static_cast<int64_t>(lowest) : 0,
                     highest < static_cast<double>(last) ? static_cast<int64_t>(highest) : last};
}

bool StretchBox::IsTransparentAt(float x, float y, float width, float height) const {
    if (!_texture) {
        Assert(false);
        return true;
    }
    const Partition columns = Divide(_horizontalStripes, std::fabs(width));
    const Partition rows = Divide(_verticalStripes, std::fabs(height));
    for (size_t i = 0; i < _horizontalStripes.size(); ++i) {
        const float x1 = columns.screen[i];
        const float x2 = columns.screen[i + 1];
        const int columnSize = _horizontalStripes[i].size;
        if (!(x1 <= x && x <= x2)) {
            continue;
        }
        // A cell that maps no texture pixel to its points holds none of them.
        if (_mode == Tile ? columnSize == 0 : x2 == x1) {
            continue;
        }
        for (size_t j = 0; j < _verticalStripes.size(); ++j) {
            const float y1 = rows.screen[j];
            const float y2 = rows.screen[j + 1];
            const int rowSize = _verticalStripes[j].size;
            if (!(y1 <= y && y <= y2)) {
                continue;
            }
            if (_mode == Tile ? rowSize == 0 : y2 == y1) {
                continue;
            }
            if (_noCenter && IsInnerStripe(i, _horizontalStripes.size()) &&
                IsInnerStripe(j, _verticalStripes.size())) {
                return true;
            }
            float px;
            float py;
            if (_mode == Tile) {
                px = static_cast<float>(static_cast<int64_t>(x - x1) % columnSize);
                py = static_cast<float>(static_cast<int64_t>(y - y1) % rowSize);
            } else {
                px = static_cast<float>(columnSize) * (x - x1) / (x2 - x1);
                py = static_cast<float>(rowSize) * (y - y1) / (y2 - y1);
            }
            return _texture->IsTransparentAt(
                ToTexturePixel(static_cast<float>(columns.texture[i]) + px),
                ToTexturePixel(static_cast<float>(rows.texture[j]) + py));
        }
    }
    return true;
}

}  // namespace GUI

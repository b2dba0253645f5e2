// The stretch box: reading the box, the partition of a rectangle into cells, and
// drawing and hit testing the cells.
#include "GUI/StretchBox.h"

#include <cmath>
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

}  // namespace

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

void StretchBox::Draw(float x1, float x2, float y1, float y2) {
    if (!_texture) {
        Assert(false);
        return;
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
    const Partition columns = Divide(_horizontalStripes, width);
    const Partition rows = Divide(_verticalStripes, height);
    for (size_t i = 0; i < _horizontalStripes.size(); ++i) {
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
                DrawTiled(cx1, cy1, cx2 - cx1, cy2 - cy1, tx, ty, _horizontalStripes[i].size,
                          _verticalStripes[j].size);
            } else {
                DrawStretched(cx1, cx2, cy1, cy2, tx, static_cast<float>(columns.texture[i + 1]),
                              ty, static_cast<float>(rows.texture[j + 1]));
            }
        }
    }
    device->SetMatrixMode(MatrixMode::ModelView);
    device->PopMatrix();
    if (blendingOff) {
        device->SetBlendMode(previousBlend);
    }
}

void StretchBox::DrawStretched(float x1, float x2, float y1, float y2, float tx1, float tx2,
                               float ty1, float ty2) const {
    FRect rect(x1, x2, y1, y2);
    FRect uv(U(tx1), U(tx2), V(ty1), V(ty2));
    _texture->ScaleUvRect2(rect, uv);
    Render::DrawRect(rect, uv);
}

void StretchBox::DrawTiled(float x, float y, float w, float h, float tx, float ty, int tw,
                           int th) const {
    ForEachTile(x, y, w, h, tx, ty, tw, th, [this](FRect rect, const FRect& pixels) {
        FRect uv(U(pixels.xStart), U(pixels.xEnd), V(pixels.yStart), V(pixels.yEnd));
        _texture->ScaleUvRect2(rect, uv);
        Render::DrawRect(rect, uv);
    });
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

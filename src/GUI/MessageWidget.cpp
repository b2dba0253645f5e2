// The message widget: its element, the box and its three-by-three grids, drawing
// from the buffers or directly, and the "press" on every release.
#include "GUI/MessageWidget.h"

#include <algorithm>

#include "Core/Log.h"
#include "Core/MessageManager.h"
#include "Core/ResourceManager.h"
#include "GUI/GeometryAttributes.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/RenderFunc.h"
#include "Render/Texture.h"
#include "Utils/FPoint.h"
#include "Utils/FRect.h"
#include "Utils/Vector3.h"
#include "Utils/Xml.h"
#include "Utils/utils.h"

namespace GUI {

namespace {

// The cuts of a texture into three columns and three rows, and the box edges they
// are stretched over: cell (column i, row j) spans x[i]..x[i + 1], y[j]..y[j + 1]
// with texture coordinates u[i]..u[i + 1], v[j]..v[j + 1]. Rows count from the
// bottom.
struct MessageBoxGrid {
    float x[4];
    float y[4];
    float u[4];
    float v[4];
    // The middle column or row came out below 0 and was made 0.
    bool widthGrown = false;
    bool heightGrown = false;
    float cornerWidth = 0.0f;
    float cornerHeight = 0.0f;
};

// The grid of the texture rectangle r with texture coordinates uv over a box of
// boxWidth x boxHeight. The corners keep a third of the texture.
MessageBoxGrid MakeMessageBoxGrid(const FRect& r, const FRect& uv, int boxWidth, int boxHeight) {
    MessageBoxGrid grid;
    grid.u[0] = uv.xStart;
    grid.u[1] = uv.xStart + (uv.xEnd - uv.xStart) * 0.33333f;
    grid.u[2] = uv.xStart + (uv.xEnd - uv.xStart) * 0.66666f;
    grid.u[3] = uv.xEnd;
    grid.v[0] = uv.yStart;
    grid.v[1] = uv.yStart + (uv.yEnd - uv.yStart) * 0.33333f;
    grid.v[2] = uv.yStart + (uv.yEnd - uv.yStart) * 0.66666f;
    grid.v[3] = uv.yEnd;

    const float cw = (r.xEnd - r.xStart) * 0.3333f;
    const float ch = (r.yEnd - r.yStart) * 0.3333f;
    float mw = static_cast<float>(boxWidth) - 2.0f * cw;
    float mh = static_cast<float>(boxHeight) - 2.0f * ch;
    if (mw < 0.0f) {
        mw = 0.0f;
        grid.widthGrown = true;
    }
    if (mh < 0.0f) {
        mh = 0.0f;
        grid.heightGrown = true;
    }
    grid.cornerWidth = cw;
    grid.cornerHeight = ch;
    grid.x[0] = 0.0f;
    grid.x[1] = cw;
    grid.x[2] = cw + mw;
    grid.x[3] = 2.0f * cw + mw;
    grid.y[0] = 0.0f;
    grid.y[1] = ch;
    grid.y[2] = ch + mh;
    grid.y[3] = 2.0f * ch + mh;
    return grid;
}

void LogMessageBoxRects(const FRect& r, const FRect& uv) {
    using utils::ToString;
    WriteDebugMessage("xy = {xStart: " + ToString(r.xStart) + ", xEnd: " + ToString(r.xEnd) +
                      ", yStart: " + ToString(r.yStart) + ", yEnd: " + ToString(r.yEnd) + "}");
    WriteDebugMessage("uv = {xStart: " + ToString(uv.xStart) + ", xEnd: " + ToString(uv.xEnd) +
                      ", yStart: " + ToString(uv.yStart) + ", yEnd: " + ToString(uv.yEnd) + "}");
}

FRect WholeTextureRect(const Render::Texture* texture) {
    return FRect(0.0f, static_cast<float>(texture->GetWidth()), 0.0f,
                 static_cast<float>(texture->GetHeight()));
}

}  // namespace

MessageWidget::MessageWidget(const std::string& name, rapidxml::xml_node<char>* elem)
    : Widget(name, elem),
      _tileTexture(NULL),
      _shadowTexture(NULL),
      _space(20.0f),
      _drawDirect(false) {
    if (elem == NULL) {
        return;
    }
    ResourceManager& resources = ResourceManager::Instance();
    // A missing attribute is reported by the required read; a missing or unknown
    // texture leaves the box without background and shadow.
    const std::string tile = Xml::GetStringAttribute(elem, "tileTexture");
    if (Xml::HasAttribute(elem, "tileTexture")) {
        _tileTexture = resources.Get<Render::Texture>(tile);
    }
    std::string shadow;
    if (Xml::TryGetAttribute(elem, "shadowTexture", shadow)) {
        _shadowTexture = resources.Get<Render::Texture>(shadow);
    }
    ReadLength(elem, "space", name, _space);
}

MessageWidget::~MessageWidget() {
    _text.reset();
    DestroyMembers();
}

void MessageWidget::SetText(const std::string& textId) {
    // The registry reports an unknown id; the box is then sized as for an empty
    // text.
    _text = ResourceManager::Instance().Get<Render::Text>(textId);
    const IPoint size = _text ? _text->GetSize() : IPoint(0, 0);
    clientRect.width = static_cast<int>(static_cast<float>(size.x) + 2.0f * _space);
    clientRect.height = static_cast<int>(static_cast<float>(size.y) + 2.0f * _space);
    if (!_tileTexture) {
        return;
    }
    BuildGrid(_tileTexture, _tileBuffer);
    if (_shadowTexture) {
        BuildGrid(_shadowTexture, _shadowBuffer);
    }
}

void MessageWidget::BuildGrid(Render::Texture* texture, Render::VertexBufferBuilder& buffer) {
    // The buffer maps texture coordinates through the device's current texture.
    texture->Bind(0, 0);
    const FRect r = WholeTextureRect(texture);
    const FRect uv(0.0f, 1.0f, 0.0f, 1.0f);
    LogMessageBoxRects(r, uv);
    const MessageBoxGrid grid = MakeMessageBoxGrid(r, uv, clientRect.width, clientRect.height);
    if (grid.widthGrown) {
        clientRect.width = static_cast<int>(2.0f * grid.cornerWidth);
    }
    if (grid.heightGrown) {
        clientRect.height = static_cast<int>(2.0f * grid.cornerHeight);
    }
    buffer.ResizeQuads(9);
    const Color white(255, 255, 255, 255);
    int quad = 0;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const float width = grid.x[column + 1] - grid.x[column];
            const float height = grid.y[row + 1] - grid.y[row];
            buffer.SetQuadRotated(quad++, grid.x[column] + width / 2.0f,
                                  grid.y[row] + height / 2.0f, width, height, 0.0f, white,
                                  grid.u[column], grid.u[column + 1], grid.v[row], grid.v[row + 1]);
        }
    }
}

void MessageWidget::DrawNineSlice(Render::Texture* texture) {
    texture->Bind(0, 0);
    FRect r = WholeTextureRect(texture);
    FRect uv(0.0f, 1.0f, 0.0f, 1.0f);
    texture->ScaleUvRect2(r, uv);
    const MessageBoxGrid grid = MakeMessageBoxGrid(r, uv, clientRect.width, clientRect.height);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            Render::DrawQuad(
                grid.x[column], grid.y[row], grid.x[column + 1] - grid.x[column],
                grid.y[row + 1] - grid.y[row],
                FRect(grid.u[column], grid.u[column + 1], grid.v[row], grid.v[row + 1]));
        }
    }
}

void MessageWidget::DrawGrid(Render::Texture* texture, Render::VertexBufferBuilder& buffer) {
    if (_drawDirect) {
        DrawNineSlice(texture);
        return;
    }
    texture->Bind(0, 0);
    buffer.DrawFaded();
}

void MessageWidget::Draw() {
    const int width = clientRect.width;
    const int height = clientRect.height;
    Render::MatrixScope box(MatrixMode::ModelView);
    // position is the box's centre.
    const IPoint corner = SaturatedDifference(position, IPoint(width / 2, height / 2));
    Render::device->Translate(
        math::Vector3(static_cast<float>(corner.x), static_cast<float>(corner.y), 0.0f));
    if (_tileTexture) {
        if (_shadowTexture) {
            Render::MatrixScope shadow(MatrixMode::ModelView);
            Render::device->Translate(math::Vector3(static_cast<float>(kShadowOffset),
                                                    static_cast<float>(-kShadowOffset), 0.0f));
            DrawGrid(_shadowTexture, _shadowBuffer);
        }
        DrawGrid(_tileTexture, _tileBuffer);
    }
    if (_text) {
        _text->Draw(FPoint(static_cast<float>(width / 2), static_cast<float>(height / 2)));
    }
}

bool MessageWidget::MouseDown(const IPoint&) {
    return false;
}

void MessageWidget::MouseUp(const IPoint&) {
    Core::GlobalMessageManager().putMessage(Message(name, "press"));
}

void MessageWidget::AcceptMessage(const Message& message) {
    if (message.is("SetText")) {
        SetText(message.getData());
        _drawDirect = message.getIntegerParam() != 0;
    }
}

}  // namespace GUI

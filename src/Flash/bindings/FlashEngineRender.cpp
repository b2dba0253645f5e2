#include "Flash/bindings/FlashEngineRender.h"

#include <memory>
#include <stack>

#include "Flash/core/FlashMarkSweep.h"
#include "Flash/core/IFlashDisplayObject.h"
#include "FreeType/Text.h"
#include "FreeType/TextRenderCache.h"
#include "FreeType/TextRenderer.h"
#include "Render/RenderDeviceInterface.h"
#include "Render/SpriteBatch.h"
#include "Render/Texture.h"
#include "Utils/Checks.h"
#include "Utils/Math.h"
#include "Utils/Vector3.h"

FlashEngineRenderDevice::FlashEngineRenderDevice(boost::intrusive_ptr<Render::SpriteBatch> batch)
    : _batch(std::move(batch)) {}

FlashEngineRenderDevice::~FlashEngineRenderDevice() {}

void FlashEngineRenderDevice::setShaderConstant(FlashRender&, int, intptr_t) {
    Halt("shader not supported");
}

void FlashEngineRenderDevice::setEnumConstant(FlashRender& render, int id, intptr_t value) {
    if (id != FlashRender::kBlendModeConstantId) {
        Halt("invalid enum constant");
        return;
    }
    render.flush();
    switch (value) {
        case 0:
            Render::device->SetBlendMode(BlendMode::Normal);
            break;
        case 1:
            Render::device->SetBlendMode(BlendMode::Add);
            break;
        case 2:
            Render::device->SetBlendMode(BlendMode::Multiply);
            break;
        default:
            Halt("invalid blend mode");
            break;
    }
}

void FlashEngineRenderDevice::setConstantType3(FlashRender&, int, intptr_t) {
    Halt("not supported");
}

void FlashEngineRenderDevice::setConstantType5(FlashRender&, int, const void*) {
    Halt("not supported");
}

void FlashEngineRenderDevice::setConstantType6(FlashRender&, int, const void*) {
    Halt("not supported");
}

void FlashEngineRenderDevice::setConstantType7(FlashRender&, int, const void*) {
    Halt("not supported");
}

void FlashEngineRenderDevice::setTextureConstant(FlashRender&, int id, intptr_t value) {
    if (id != FlashRender::kTextureConstantId) {
        Halt("invalid texture bind");
        return;
    }
    if (value != 0) {
        _texture = reinterpret_cast<Render::Texture*>(value);
    }
}

void FlashEngineRenderDevice::pushClipLine(float x1, float y1, float x2, float y2) {
    _pushedLines.push_back(ClipLine{x1, y1, x2, y2});
    syncClipLines();
}

void FlashEngineRenderDevice::popClipLine() {
    if (!_pushedLines.empty()) {
        _pushedLines.pop_back();
    }
    syncClipLines();
}

void FlashEngineRenderDevice::syncClipLines() {
    for (size_t i = 0; i < _appliedLines.size(); ++i) {
        Render::device->PopClipPlane();
    }
    _appliedLines = _pushedLines;
    // The device keeps the right of the directed line in its y-up space; the
    // display list's space is y-down, so the line runs from the second point to
    // the first to keep the same side.
    for (const ClipLine& line : _appliedLines) {
        Render::device->PushClipPlane(line.x2, line.y2, line.x1, line.y1);
    }
}

void FlashEngineRenderDevice::pushScissor(const IRect& rect, ClipEdges edges) {
    Render::device->PushScissor(rect, edges);
}

void FlashEngineRenderDevice::popScissor() {
    Render::device->PopScissor();
}

freetype::Text* FlashEngineRenderDevice::getTextLayout(FlashTextParams& params) {
    const float step = params.style.scale * static_cast<float>(Render::device->GetPixelScale());
    freetype::Text* layout = nullptr;
    if (!params.fit || !(step > 0.0f)) {
        layout = freetype::GetCachedText(params.text, params.style);
    } else {
        params.style.size = static_cast<float>(math::Round(params.style.size * step)) / step;
        for (;;) {
            layout = freetype::GetCachedText(params.text, params.style);
            if (layout == nullptr) {
                break;
            }
            const freetype::TextBox box = layout->Measure(params.width);
            if (params.width >= box.width && params.height >= box.height) {
                break;
            }
            // A text that never fits stops at one step rather than shrinking away.
            if (params.style.size - step < step) {
                params.style.size = step;
                layout = freetype::GetCachedText(params.text, params.style);
                break;
            }
            params.style.size -= step;
        }
    }
    if (layout == nullptr) {
        return nullptr;
    }
    if (params.cache && layout->GetRenderCache() == nullptr) {
        layout->SetRenderCache(new freetype::CTextRenderCache);
    }
    layout->SetLeft(0.0f);
    layout->SetTop(0.0f);
    layout->SetRight(params.width);
    layout->SetBottom(params.height);
    return layout;
}

void FlashEngineRenderDevice::drawText(FlashTextParams& params) {
    freetype::Text* layout = getTextLayout(params);
    if (layout != nullptr) {
        freetype::DrawText(layout, params.color);
    }
}

void FlashEngineRenderDevice::drawQuad(const FPoint (&corners)[4], const Color& color,
                                       const FRect& uv) {
    const math::Vector3 points[4] = {
        math::Vector3(corners[0].x, corners[0].y, 0.0f),
        math::Vector3(corners[1].x, corners[1].y, 0.0f),
        math::Vector3(corners[2].x, corners[2].y, 0.0f),
        math::Vector3(corners[3].x, corners[3].y, 0.0f),
    };
    _batch->DrawCorners(_texture, Render::device->GetBlendMode(), points, color, uv);
}

void FlashEngineRenderDevice::flush() {
    if (_batch->IsBegun()) {
        _batch->Flush();
    }
}

void FlashEngineRenderDevice::beginBatch() {
    if (_batchDepth == 0) {
        _batch->Begin(Render::SpriteSortMode::InOrder);
    }
    ++_batchDepth;
}

void FlashEngineRenderDevice::endBatch() {
    if (_batchDepth == 0) {
        return;
    }
    if (_batchDepth-- == 1) {
        _batch->End();
    }
}

namespace {

struct FlashRendererPair {
    FlashRender* render = nullptr;
    FlashEngineRenderDevice* device = nullptr;
};

// Never destroyed: display objects may draw until the very end of the program.
FlashRendererPair& TheFlashRendererPair() {
    static FlashRendererPair* pair = new FlashRendererPair;
    return *pair;
}

// The renderer's colour and matrix come back when a draw ends, also by an
// exception, and the batch is closed.
class FlashObjectDrawScope {
public:
    FlashObjectDrawScope(FlashRender& render, IFlashDisplayObject* object) : _render(render) {
        _render.beginBatch();
        const Color color = Render::device->GetCurrentColor() * object->getColor();
        _color = _render.setColor(color);
        _matrix = _render.getMatrix();
        _render.setMatrix(object->getMatrix());
    }
    ~FlashObjectDrawScope() {
        _render.setColor(_color);
        _render.setMatrix(_matrix);
        _render.endBatch();
    }
    FlashObjectDrawScope(const FlashObjectDrawScope&) = delete;
    FlashObjectDrawScope& operator=(const FlashObjectDrawScope&) = delete;

private:
    FlashRender& _render;
    FlashMatrix _matrix;
    Color _color;
};

}  // namespace

void CreateFlashRenderer() {
    FlashRendererPair& pair = TheFlashRendererPair();
    if (pair.render != nullptr) {
        return;
    }
    pair.render = new FlashRender;
    pair.device = new FlashEngineRenderDevice(new Render::SpriteBatch);
    pair.render->setDevice(pair.device);
    freetype::InitTextRenderCache();
}

math::Matrix4 FlashMatrixToDevice(const FlashMatrix& matrix) {
    const float* m = matrix.m;
    return math::Matrix4(m[0], m[3], 0.0f, 0.0f, m[1], m[4], 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                         m[2], m[5], 0.0f, 1.0f);
}

FlashRender* GetFlashRender() {
    return TheFlashRendererPair().render;
}

void DrawFlashObject(IFlashDisplayObject* object, bool /*noFlush*/) {
    CreateFlashRenderer();
    FlashRender& render = *GetFlashRender();
    if (object != nullptr) {
        FlashMarkSweep::StackRoot root(object);
        FlashObjectDrawScope scope(render, object);
        object->draw(render);
    }
    render.resetConstants();
}

namespace {

std::stack<bool>& TextPixelSnapStack() {
    static std::stack<bool> stack;
    return stack;
}

std::stack<bool>& SeparateTextEffectsStack() {
    static std::stack<bool> stack;
    return stack;
}

}  // namespace

namespace FlashTextFlags {

void setUpStacks() {
    TextPixelSnapStack();
    SeparateTextEffectsStack();
}

}  // namespace FlashTextFlags

void PushTextPixelSnap(bool snap) {
    TextPixelSnapStack().push(snap);
}

void PopTextPixelSnap() {
    if (!TextPixelSnapStack().empty()) {
        TextPixelSnapStack().pop();
    }
}

bool IsTextPixelSnapEnabled() {
    return TextPixelSnapStack().empty() ? true : TextPixelSnapStack().top();
}

void PushSeparateTextEffects(bool separate) {
    SeparateTextEffectsStack().push(separate);
}

void PopSeparateTextEffects() {
    if (!SeparateTextEffectsStack().empty()) {
        SeparateTextEffectsStack().pop();
    }
}

bool IsSeparateTextEffectsEnabled() {
    return SeparateTextEffectsStack().empty() ? false : SeparateTextEffectsStack().top();
}

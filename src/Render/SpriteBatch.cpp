// The sprite batch: queueing, sorting, runs by material and the shared ring buffer.
#include "Render/SpriteBatch.h"

#include <algorithm>
#include <cstring>

#include "Render/ShaderProgram.h"
#include "Render/Texture.h"
#include "Utils/Checks.h"
#include "Utils/Matrix4.h"

namespace Render {

namespace {

// The one reference the program holds; batches hold their own. A function-local
// static is made after the render device, so it is also destroyed before it.
boost::intrusive_ptr<SpriteBatchSharedResources>& GlobalShared() {
    static boost::intrusive_ptr<SpriteBatchSharedResources> shared;
    return shared;
}

void SetVertex(Vertex& v, const math::Vector3& p, const Color& c, const FPoint& uv) {
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.color = c;
    v.u = uv.x;
    v.v = uv.y;
}

}  // namespace

// Material comparisons and the texture order live with the batch, their only user.
bool Material::operator==(const Material& o) const {
    for (int i = 0; i < kMaxStages; ++i) {
        const Bindable* a = stages[i].get();
        const Bindable* b = o.stages[i].get();
        if (a == b) {
            continue;
        }
        if (a == nullptr || b == nullptr) {
            return false;
        }
        const int kind = a->GetKind();
        if (kind != b->GetKind()) {
            return false;
        }
        // A combined texture holds no handle of its own, and a texture that has no
        // GPU texture yet answers 0: only the same object is then the same material.
        if (kind == BindableKind::CombinedTexture) {
            return false;
        }
        const unsigned handle = a->GetHandle();
        if (handle == 0 || handle != b->GetHandle()) {
            return false;
        }
    }
    return shader == o.shader && blend == o.blend;
}

bool Material::TextureLess(const Material& a, const Material& b) {
    const int na = a.StagesInUse();
    const int nb = b.StagesInUse();
    if (na != nb) {
        return na < nb;
    }
    for (int i = 0; i < na; ++i) {
        const unsigned ha = a.stages[i]->GetHandle();
        const unsigned hb = b.stages[i]->GetHandle();
        if (ha != hb) {
            return ha < hb;
        }
    }
    return false;
}

SpriteBatchSharedResources::SpriteBatchSharedResources()
    : indices(new IndexBuffer), vertices(new VertexBuffer) {
    staging.resize(kVertexCapacity);
    std::vector<uint16_t> data(kIndexCapacity);
    for (int q = 0; q < kQuadCapacity; ++q) {
        const uint16_t base = static_cast<uint16_t>(q * 4);
        uint16_t* out = &data[q * 6];
        out[0] = base;
        out[1] = static_cast<uint16_t>(base + 1);
        out[2] = static_cast<uint16_t>(base + 2);
        out[3] = base;
        out[4] = static_cast<uint16_t>(base + 2);
        out[5] = static_cast<uint16_t>(base + 3);
    }
    indices->Create();
    indices->SetData(kIndexCapacity, data.data(), false);
    vertices->Create(StandardVertexDeclaration);
    vertices->SetData(kVertexCapacity, nullptr, true);
}

SpriteBatchSharedResources::~SpriteBatchSharedResources() = default;

int SpriteBatchSharedResources::Take(int remaining, int& start) {
    const int free = kQuadCapacity - usedQuads;
    int taken;
    if (remaining <= free) {
        taken = remaining;
    } else if (free >= kMinSplit) {
        taken = free;
    } else {
        usedQuads = 0;
        taken = std::min(remaining, kQuadCapacity);
    }
    start = usedQuads;
    usedQuads += taken;
    return taken;
}

SpriteBatchQueue::SpriteBatchQueue() : shared(SpriteBatch::GetSharedResources()) {}

SpriteBatchQueue::~SpriteBatchQueue() = default;

SpriteBatch::SpriteBatch() = default;

SpriteBatch::~SpriteBatch() {
    // A batch destroyed in the middle of an immediate batch gives the mode back, so
    // that later batches can use it.
    if (_queue.begun && _queue.sortMode == SpriteSortMode::Immediate) {
        _queue.shared->immediateInUse = false;
    }
}

SpriteBatchSharedResources* SpriteBatch::GetSharedResources() {
    boost::intrusive_ptr<SpriteBatchSharedResources>& shared = GlobalShared();
    if (!shared) {
        shared.reset(new SpriteBatchSharedResources);
    }
    return shared.get();
}

void SpriteBatch::ReleaseSharedResources() {
    GlobalShared().reset();
}

SpriteBatch::Stats& SpriteBatch::GetStats() {
    static Stats stats;
    return stats;
}

void SpriteBatch::Begin(SpriteSortMode sortMode, int32_t transformMode) {
    if (_queue.begun) {
        Halt("cannot neste Begin calls on a single SpriteBatch");
        return;
    }
    _queue.sortMode = sortMode;
    _queue.transformMode = transformMode;
    if (sortMode == SpriteSortMode::Immediate) {
        if (_queue.shared->immediateInUse) {
            Halt("only one SpriteBatch at a time can use SpriteSortMode::Immediate");
        } else {
            _queue.shared->immediateInUse = true;
            _queue.begun = true;
        }
    } else {
        _queue.begun = true;
    }
    _transformMode = transformMode;
}

void SpriteBatch::Draw(Texture* texture, ShaderProgram* shader, BlendMode blend,
                       const FRect& source, const FRect& destination, float z) {
    float a = 0.0f;
    float b = 0.0f;
    if (texture != nullptr) {
        const int w = texture->GetWidth();
        const int h = texture->GetHeight();
        a = w != 0 ? 1.0f / static_cast<float>(w) : 0.0f;
        b = h != 0 ? 1.0f / static_cast<float>(h) : 0.0f;
    }
    FRect uv(source.xStart * a, source.xEnd * a, source.yStart * b, source.yEnd * b);
    FRect rect = destination;
    if (texture != nullptr) {
        texture->ScaleUvRect2(rect, uv);
    }
    const math::Vector3 corners[4] = {
        math::Vector3(rect.xStart, rect.yStart, z), math::Vector3(rect.xStart, rect.yEnd, z),
        math::Vector3(rect.xEnd, rect.yEnd, z), math::Vector3(rect.xEnd, rect.yStart, z)};
    const FPoint points[4] = {FPoint(uv.xStart, uv.yStart), FPoint(uv.xStart, uv.yEnd),
                              FPoint(uv.xEnd, uv.yEnd), FPoint(uv.xEnd, uv.yStart)};
    const Color c = device->GetCurrentColor();
    const Color colors[4] = {c, c, c, c};
    Add(corners, colors, points, texture, shader, blend);
}

void SpriteBatch::DrawQuad(Texture* texture, ShaderProgram* shader, BlendMode blend,
                           const math::Vector3 (&corners)[4], const Color (&colors)[4],
                           const FPoint (&uv)[4]) {
    Add(corners, colors, uv, texture, shader, blend);
}

void SpriteBatch::DrawTexture(Texture* texture, BlendMode blend, const FPoint& position) {
    Assert(texture);
    if (texture == nullptr) {
        return;
    }
    const FRect source(0.0f, static_cast<float>(texture->GetWidth()), 0.0f,
                       static_cast<float>(texture->GetHeight()));
    Draw(texture, device->GetSpecShader(), blend, source, source.MovedBy(position), 0.0f);
}

void SpriteBatch::DrawRectUV(Texture* texture, BlendMode blend, const FRect& rect, const FRect& uv,
                             const Color& color) {
    const math::Vector3 corners[4] = {
        math::Vector3(rect.xStart, rect.yStart, 0.0f), math::Vector3(rect.xStart, rect.yEnd, 0.0f),
        math::Vector3(rect.xEnd, rect.yEnd, 0.0f), math::Vector3(rect.xEnd, rect.yStart, 0.0f)};
    DrawCorners(texture, blend, corners, color, uv);
}

void SpriteBatch::DrawCorners(Texture* texture, BlendMode blend, const math::Vector3 (&corners)[4],
                              const Color& color, const FRect& uv) {
    const FPoint points[4] = {FPoint(uv.xStart, uv.yStart), FPoint(uv.xStart, uv.yEnd),
                              FPoint(uv.xEnd, uv.yEnd), FPoint(uv.xEnd, uv.yStart)};
    const Color colors[4] = {color, color, color, color};
    Add(corners, colors, points, texture, device->GetSpecShader(), blend);
}

void SpriteBatch::DrawWithShader(Texture* texture, BlendMode blend,
                                 const math::Vector3 (&corners)[4], const Color (&colors)[4],
                                 const FPoint (&uv)[4]) {
    Add(corners, colors, uv, texture, device->GetSpecShader(), blend);
}

void SpriteBatch::Add(const math::Vector3 (&corners)[4], const Color (&colors)[4],
                      const FPoint (&uv)[4], Texture* texture, ShaderProgram* shader,
                      BlendMode blend) {
    SpriteBatchQueue& q = _queue;
    if (!q.begun) {
        Halt("Begin must be called before Draw");
        return;
    }
    if (q.queued >= q.entries.size()) {
        q.entries.resize(std::max<size_t>(64, q.entries.size() * 2));
        // The old pointers went with the old storage.
        q.order.clear();
    }
    SpriteEntry& entry = q.entries[q.queued];
    if (_transformMode == kSpriteTransformModelView) {
        const math::Matrix4 m = device->GetMatrix(MatrixMode::ModelView);
        for (int i = 0; i < 4; ++i) {
            SetVertex(entry.vertices[i], corners[i].TransformCoord(m), colors[i], uv[i]);
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            SetVertex(entry.vertices[i], corners[i], colors[i], uv[i]);
        }
    }
    Material& m = entry.material;
    m.stages[0] = texture;
    m.shader = shader;
    m.blend = blend;

    if (q.sortMode == SpriteSortMode::Immediate) {
        SpriteEntry* one = &entry;
        q.shared->vertices->Bind();
        q.shared->indices->Bind();
        DrawRun(&one, 1);
        q.shared->vertices->Unbind();
        q.shared->indices->Unbind();
    } else {
        ++q.queued;
    }
}

void SpriteBatch::SortOrder() {
    auto& order = _queue.order;
    auto first = order.begin();
    auto last = order.begin() + _queue.queued;
    switch (_queue.sortMode) {
        case SpriteSortMode::ByTexture:
            std::stable_sort(first, last, [](const SpriteEntry* a, const SpriteEntry* b) {
                return Material::TextureLess(a->material, b->material);
            });
            break;
        case SpriteSortMode::ByShader:
            std::stable_sort(first, last, [](const SpriteEntry* a, const SpriteEntry* b) {
                return std::less<const ShaderProgram*>()(a->material.shader.get(),
                                                         b->material.shader.get());
            });
            break;
        case SpriteSortMode::ByBlendMode:
            std::stable_sort(first, last, [](const SpriteEntry* a, const SpriteEntry* b) {
                return static_cast<int>(a->material.blend) < static_cast<int>(b->material.blend);
            });
            break;
        case SpriteSortMode::DepthDescending:
            std::stable_sort(first, last, [](const SpriteEntry* a, const SpriteEntry* b) {
                return a->vertices[0].z > b->vertices[0].z;
            });
            break;
        case SpriteSortMode::DepthAscending:
            std::stable_sort(first, last, [](const SpriteEntry* a, const SpriteEntry* b) {
                return a->vertices[0].z < b->vertices[0].z;
            });
            break;
        default:
            break;
    }
}

void SpriteBatch::Flush() {
    SpriteBatchQueue& q = _queue;
    if (q.queued == 0) {
        return;
    }
    q.shared->vertices->Bind();
    q.shared->indices->Bind();
    for (size_t i = q.order.size(); i < q.queued; ++i) {
        q.order.push_back(&q.entries[i]);
    }
    SortOrder();
    SpriteEntry* const* run = q.order.data();
    SpriteEntry* const* end = run + q.queued;
    for (SpriteEntry* const* e = run + 1; e != end; ++e) {
        if ((*e)->material != (*run)->material) {
            DrawRun(run, static_cast<int>(e - run));
            run = e;
        }
    }
    DrawRun(run, static_cast<int>(end - run));
    q.queued = 0;
    if (q.sortMode != SpriteSortMode::InOrder) {
        q.order.clear();
    }
}

void SpriteBatch::End() {
    SpriteBatchQueue& q = _queue;
    if (!q.begun) {
        Halt("Begin must be called before End");
        return;
    }
    if (q.sortMode == SpriteSortMode::Immediate) {
        q.shared->immediateInUse = false;
        q.begun = false;
        return;
    }
    if (q.shared->immediateInUse) {
        Halt("Cannot end one SpriteBatch while another is using SpriteSortMode::Immediate");
        return;
    }
    Flush();
    q.begun = false;
}

void SpriteBatch::DrawRun(SpriteEntry* const* run, int count) {
    SpriteBatchSharedResources& shared = *_queue.shared;
    const bool transform = _transformMode == kSpriteTransformModelView;
    MatrixMode previousMode = MatrixMode::ModelView;
    if (transform) {
        // The corners were transformed when added.
        previousMode = device->GetMatrixMode();
        device->SetMatrixMode(MatrixMode::ModelView);
        device->PushMatrix();
        device->LoadIdentity();
    }
    const BlendMode previousBlend = device->GetBlendMode();
    run[0]->material.Apply();

    Stats& stats = GetStats();
    int done = 0;
    while (done < count) {
        int start = 0;
        const int taken = shared.Take(count - done, start);
        Vertex* out = &shared.staging[static_cast<size_t>(start) * 4];
        for (int i = 0; i < taken; ++i) {
            std::memcpy(out + i * 4, run[done + i]->vertices, sizeof(Vertex) * 4);
        }
        shared.vertices->SetSubData(start * 4, taken * 4, out);
        device->DrawIndexed(PrimitiveType::Triangles, shared.vertices.get(), shared.indices.get(),
                            start * 6, taken * 6);
        ++stats.drawCalls;
        stats.quads += static_cast<uint64_t>(taken);
        done += taken;
    }

    if (device->GetBlendMode() != previousBlend) {
        device->SetBlendMode(previousBlend);
    }
    if (transform) {
        device->SetMatrixMode(MatrixMode::ModelView);
        device->PopMatrix();
        device->SetMatrixMode(previousMode);
    }
}

}  // namespace Render

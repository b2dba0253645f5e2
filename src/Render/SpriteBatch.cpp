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
    // Empty until GetSharedResources first runs; ReleaseSharedResources resets it, and the next
    // GetSharedResources call builds a fresh set.
    static boost::intrusive_ptr<SpriteBatchSharedResources> shared;
    return shared;
}

// Batches handed out by Reusable stay in this pool until ReleaseSharedResources clears it, which
// happens before the global shared reference is dropped.
std::vector<boost::intrusive_ptr<SpriteBatch>>& ReusableBatches() {
    static std::vector<boost::intrusive_ptr<SpriteBatch>> batches;
    return batches;
}

}  // namespace

// Material comparisons and the texture order live with the batch, their only user.
bool Material::operator==(const Material& o) const {
    // Stages are compared one by one. The same pointer matches, including two nulls. Otherwise
    // both must exist, be of one kind and report the same nonzero handle.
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
    // Reached only when every stage matched; the shader pointers and the blend modes must then
    // also be equal.
    return shader == o.shader && blend == o.blend;
}

// This is the ByTexture sort order. Fewer stages in use sorts first; with equal counts the handles
// are compared stage by stage, so {3} sorts before {5}. Equal lists answer false both ways, which
// lets stable_sort keep their order. Each of the first StagesInUse stages is dereferenced, so each
// must be set.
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

// The index buffer is filled once and never changes. Quad q uses vertices 4q..4q+3 as triangles
// (0,1,2) and (0,2,3), so quad 2 gives 8,9,10,8,10,11. staging is the CPU copy that Upload sends
// in slices.
SpriteBatchSharedResources::SpriteBatchSharedResources()
    : indices(new IndexBuffer), vertices(new VertexBuffer) {
    staging.resize(kVertexCapacity);
    std::vector<uint16_t> data(kIndexCapacity);
    for (int q = 0; q < kQuadCapacity; ++q) {
        // The indices are 16-bit, so 4 * kQuadCapacity must not go past 65536 or the bases wrap.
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
    // The vertex buffer is sized for the whole ring with no initial data; Upload later fills it
    // slot by slot from staging.
    vertices->SetData(kVertexCapacity, nullptr, true);
}

SpriteBatchSharedResources::~SpriteBatchSharedResources() = default;

// Reserves up to remaining quads in the ring, sets start to the first slot and returns how many
// were taken. If all fit after usedQuads they go there. Failing that, a tail of at least kMinSplit
// slots is filled and the caller loops for the rest. Otherwise the ring wraps to 0. With capacity
// 1000, kMinSplit 16, usedQuads 990 and remaining 50, free is 10, so start becomes 0 and 50 are
// taken.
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

void SpriteBatchSharedResources::Upload(int start, int quads) {
    // staging and the GPU buffer share slot numbers, so the same offset is used on both sides;
    // offset and count are in vertices, four per quad.
    vertices->SetSubData(start * 4, quads * 4, &staging[static_cast<size_t>(start) * 4]);
}

// GetSharedResources creates the shared ring and index buffer on first use, so the first queue
// built triggers that work.
SpriteBatchQueue::SpriteBatchQueue() : shared(SpriteBatch::GetSharedResources()) {}

SpriteBatchQueue::~SpriteBatchQueue() = default;

void SpriteBatchQueue::Grow() {
    // Capacity at least doubles, starting from 64 quads (0 to 64, then 64 to 128). vertices keeps
    // four entries per quad and materialOf one. Pointers into vertices from earlier calls no
    // longer hold after a resize.
    const size_t quads = std::max<size_t>(64, Capacity() * 2);
    vertices.resize(quads * 4);
    materialOf.resize(quads);
}

SpriteBatch::SpriteBatch() = default;

SpriteBatch::~SpriteBatch() {
    // A batch destroyed in the middle of an immediate batch gives the mode back, so
    // that later batches can use it.
    if (_queue.begun && _queue.sortMode == SpriteSortMode::Immediate) {
        _queue.shared->immediateInUse = false;
    }
}

// Creates the resources lazily, so any batch or queue may be the first to ask.
SpriteBatchSharedResources* SpriteBatch::GetSharedResources() {
    boost::intrusive_ptr<SpriteBatchSharedResources>& shared = GlobalShared();
    if (!shared) {
        shared.reset(new SpriteBatchSharedResources);
    }
    return shared.get();
}

void SpriteBatch::ReleaseSharedResources() {
    // The pooled batches are dropped first; a batch still referenced elsewhere keeps its own
    // reference, as the note on GlobalShared says.
    ReusableBatches().clear();
    GlobalShared().reset();
}

// Returns the first pooled batch whose counter_ is 1 and that is not begun; otherwise a new batch
// is appended. The pool only grows until ReleaseSharedResources clears it.
boost::intrusive_ptr<SpriteBatch> SpriteBatch::Reusable() {
    for (const boost::intrusive_ptr<SpriteBatch>& b : ReusableBatches()) {
        if (b->counter_ == 1 && !b->IsBegun()) {
            return b;
        }
    }
    ReusableBatches().emplace_back(new SpriteBatch);
    return ReusableBatches().back();
}

SpriteBatch::Stats& SpriteBatch::GetStats() {
    // One counter set is shared by every batch. DrawRun adds to it on each draw call, and nothing
    // here resets it.
    static Stats stats;
    return stats;
}

void SpriteBatch::Begin(SpriteSortMode sortMode, int32_t transformMode) {
    // A nested Begin halts before any field changes. An Immediate Begin while another batch holds
    // the shared immediateInUse flag leaves begun false, but sortMode and transformMode are
    // already set.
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
    // The source rect is in texels and is scaled to 0..1 by the inverse texture size: with width
    // 256 and xStart 64, u is 0.25. A null texture, or a zero width or height, gives 0 for that
    // axis.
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
        // The texture may adjust both the destination and the UV rect before they are written.
        texture->ScaleUvRect2(rect, uv);
    }
    Vertex* v = NextQuad(texture, shader, blend);
    if (v == nullptr) {
        return;
    }
    // The vertex color is the device's current color at the time of the call, not at flush time.
    WriteRect(v, rect, z, uv, device->GetCurrentColor());
    CommitQuad();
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
    // The quad takes the loaded size; the flush would wait for the load anyway.
    texture->FinishLoadUnderWay();
    // The source covers the whole texture in texels, and the destination is the same size moved to
    // position.
    const FRect source(0.0f, static_cast<float>(texture->GetWidth()), 0.0f,
                       static_cast<float>(texture->GetHeight()));
    Draw(texture, device->GetSpecShader(), blend, source, source.MovedBy(position), 0.0f);
}

void SpriteBatch::DrawRectUV(Texture* texture, BlendMode blend, const FRect& rect, const FRect& uv,
                             const Color& color) {
    // The uv rect is used as given, without the texel scaling or ScaleUvRect2 that Draw applies.
    Vertex* v = NextQuad(texture, device->GetSpecShader(), blend);
    if (v == nullptr) {
        return;
    }
    WriteRect(v, rect, 0.0f, uv, color);
    CommitQuad();
}

void SpriteBatch::DrawCorners(Texture* texture, BlendMode blend, const math::Vector3 (&corners)[4],
                              const Color& color, const FRect& uv) {
    Vertex* v = NextQuad(texture, device->GetSpecShader(), blend);
    if (v == nullptr) {
        return;
    }
    const Color colors[4] = {color, color, color, color};
    // Corner i gets (us[i], vs[i]): 0 takes start/start, 1 start/end, 2 end/end and 3 end/start,
    // the same order WriteRect uses.
    const float us[4] = {uv.xStart, uv.xStart, uv.xEnd, uv.xEnd};
    const float vs[4] = {uv.yStart, uv.yEnd, uv.yEnd, uv.yStart};
    // In model-view mode the corners are transformed on the CPU with the matrix current at this
    // call, and DrawRun draws them under identity.
    if (_transformMode == kSpriteTransformModelView) {
        const math::Matrix4 m = device->GetMatrix(MatrixMode::ModelView);
        for (int i = 0; i < 4; ++i) {
            const math::Vector3 p = corners[i].TransformCoord(m);
            v[i] = Vertex(p.x, p.y, p.z, colors[i], us[i], vs[i]);
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            v[i] = Vertex(corners[i].x, corners[i].y, corners[i].z, color, us[i], vs[i]);
        }
    }
    CommitQuad();
}

void SpriteBatch::DrawWithShader(Texture* texture, BlendMode blend,
                                 const math::Vector3 (&corners)[4], const Color (&colors)[4],
                                 const FPoint (&uv)[4]) {
    Add(corners, colors, uv, texture, device->GetSpecShader(), blend);
}

// Returns the slot for quad number queued and records its material, but does not advance queued;
// CommitQuad does that. A new material entry is added only when texture, shader or blend differ by
// pointer or value from the last entry. Equal materials reached through different objects
// therefore get separate entries, which Flush may still merge.
Vertex* SpriteBatch::NextQuad(Texture* texture, ShaderProgram* shader, BlendMode blend) {
    SpriteBatchQueue& q = _queue;
    if (!q.begun) {
        Halt("Begin must be called before Draw");
        return nullptr;
    }
    if (q.queued >= q.Capacity()) {
        q.Grow();
    }
    // Consecutive quads of one material share its entry (and its references).
    Bindable* stage = texture;
    if (q.materials.empty() || q.materials.back().stages[0].get() != stage ||
        q.materials.back().shader.get() != shader || q.materials.back().blend != blend) {
        q.materials.emplace_back();
        Material& m = q.materials.back();
        m.stages[0] = stage;
        m.shader = shader;
        m.blend = blend;
    }
    // Entries are only appended until Flush clears them, so indices recorded earlier stay valid.
    q.materialOf[q.queued] = static_cast<uint32_t>(q.materials.size() - 1);
    return &q.vertices[static_cast<size_t>(q.queued) * 4];
}

void SpriteBatch::CommitQuad() {
    SpriteBatchQueue& q = _queue;
    // In queued modes the quad just becomes part of the queue.
    if (q.sortMode != SpriteSortMode::Immediate) {
        ++q.queued;
        return;
    }
    q.shared->vertices->Bind();
    q.shared->indices->Bind();
    // In Immediate mode queued stays 0, so the quad sits in slot 0 and is drawn at once as a run
    // of one. Clearing materials makes the next quad start a fresh entry.
    DrawRun(nullptr, 0, 1);
    q.shared->vertices->Unbind();
    q.shared->indices->Unbind();
    q.materials.clear();
}

void SpriteBatch::WriteQuad(Vertex* v, const math::Vector3 (&corners)[4], const Color (&colors)[4],
                            const FPoint (&uv)[4]) const {
    // Each corner goes through the ModelView matrix read at this call. Otherwise the corners are
    // copied unchanged.
    if (_transformMode == kSpriteTransformModelView) {
        const math::Matrix4 m = device->GetMatrix(MatrixMode::ModelView);
        for (int i = 0; i < 4; ++i) {
            const math::Vector3 p = corners[i].TransformCoord(m);
            v[i] = Vertex(p.x, p.y, p.z, colors[i], uv[i].x, uv[i].y);
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            v[i] = Vertex(corners[i].x, corners[i].y, corners[i].z, colors[i], uv[i].x, uv[i].y);
        }
    }
}

void SpriteBatch::WriteRect(Vertex* v, const FRect& rect, float z, const FRect& uv,
                            const Color& color) const {
    // The model-view path builds corner, color and UV arrays in the same corner order as the
    // direct writes below, then lets WriteQuad transform them.
    if (_transformMode == kSpriteTransformModelView) {
        const math::Vector3 corners[4] = {
            math::Vector3(rect.xStart, rect.yStart, z), math::Vector3(rect.xStart, rect.yEnd, z),
            math::Vector3(rect.xEnd, rect.yEnd, z), math::Vector3(rect.xEnd, rect.yStart, z)};
        const Color colors[4] = {color, color, color, color};
        const FPoint points[4] = {FPoint(uv.xStart, uv.yStart), FPoint(uv.xStart, uv.yEnd),
                                  FPoint(uv.xEnd, uv.yEnd), FPoint(uv.xEnd, uv.yStart)};
        WriteQuad(v, corners, colors, points);
        return;
    }
    v[0] = Vertex(rect.xStart, rect.yStart, z, color, uv.xStart, uv.yStart);
    v[1] = Vertex(rect.xStart, rect.yEnd, z, color, uv.xStart, uv.yEnd);
    v[2] = Vertex(rect.xEnd, rect.yEnd, z, color, uv.xEnd, uv.yEnd);
    v[3] = Vertex(rect.xEnd, rect.yStart, z, color, uv.xEnd, uv.yStart);
}

void SpriteBatch::Add(const math::Vector3 (&corners)[4], const Color (&colors)[4],
                      const FPoint (&uv)[4], Texture* texture, ShaderProgram* shader,
                      BlendMode blend) {
    // This is the shared path: reserve a slot, write four vertices, then queue or draw them.
    Vertex* v = NextQuad(texture, shader, blend);
    if (v == nullptr) {
        return;
    }
    WriteQuad(v, corners, colors, uv);
    CommitQuad();
}

void SpriteBatch::DrawVertices(Texture* texture, ShaderProgram* shader, BlendMode blend,
                               const Vertex* vertices, size_t quads) {
    SpriteBatchQueue& q = _queue;
    // The bulk copy needs raw vertices to be final. When not begun, in Immediate mode or in
    // model-view mode, each quad is routed through Add, which halts, draws at once or transforms
    // as that case needs. vertices must hold 4 * quads entries.
    if (!q.begun || q.sortMode == SpriteSortMode::Immediate ||
        _transformMode == kSpriteTransformModelView) {
        for (size_t i = 0; i < quads; ++i) {
            const Vertex* in = vertices + i * 4;
            const math::Vector3 corners[4] = {
                math::Vector3(in[0].x, in[0].y, in[0].z), math::Vector3(in[1].x, in[1].y, in[1].z),
                math::Vector3(in[2].x, in[2].y, in[2].z), math::Vector3(in[3].x, in[3].y, in[3].z)};
            const Color colors[4] = {in[0].color, in[1].color, in[2].color, in[3].color};
            const FPoint uv[4] = {FPoint(in[0].u, in[0].v), FPoint(in[1].u, in[1].v),
                                  FPoint(in[2].u, in[2].v), FPoint(in[3].u, in[3].v)};
            Add(corners, colors, uv, texture, shader, blend);
        }
        return;
    }
    if (quads == 0) {
        return;
    }
    // Growing first leaves room for every quad, so NextQuad will not grow again and the memcpy
    // target is in range.
    while (q.queued + quads > q.Capacity()) {
        q.Grow();
    }
    // Only the material entry and its index for slot queued are wanted here; that index is then
    // copied to all the new quads.
    NextQuad(texture, shader, blend);
    const uint32_t material = q.materialOf[q.queued];
    std::fill(q.materialOf.begin() + q.queued, q.materialOf.begin() + q.queued + quads, material);
    std::memcpy(&q.vertices[static_cast<size_t>(q.queued) * 4], vertices,
                sizeof(Vertex) * 4 * quads);
    q.queued += static_cast<uint32_t>(quads);
}

// Gives a pointer where the caller can write up to maxQuads quads, then calls CommitQuads with the
// number written. It returns null in the cases where DrawVertices falls back to Add. The pointer
// holds only until the queue next grows.
Vertex* SpriteBatch::ReserveQuads(Texture* texture, ShaderProgram* shader, BlendMode blend,
                                  size_t maxQuads) {
    SpriteBatchQueue& q = _queue;
    if (!q.begun || q.sortMode == SpriteSortMode::Immediate ||
        _transformMode == kSpriteTransformModelView) {
        return nullptr;
    }
    // The extra slot keeps queued + maxQuads strictly below capacity, so NextQuad never grows the
    // queue and moves the returned pointer.
    while (q.queued + maxQuads + 1 > q.Capacity()) {
        q.Grow();
    }
    Vertex* v = NextQuad(texture, shader, blend);
    // Saved so that CommitQuads can tag the written quads with this material.
    _reservedMaterial = q.materialOf[q.queued];
    return v;
}

void SpriteBatch::CommitQuads(size_t quads) {
    SpriteBatchQueue& q = _queue;
    // quads must not exceed the maxQuads given to ReserveQuads, or the fill goes past the reserved
    // range.
    std::fill(q.materialOf.begin() + q.queued, q.materialOf.begin() + q.queued + quads,
              _reservedMaterial);
    q.queued += static_cast<uint32_t>(quads);
}

void SpriteBatch::SortOrder() {
    SpriteBatchQueue& q = _queue;
    // order starts as the identity 0..queued-1 and is sorted in place; stable sorts keep
    // submission order among ties.
    q.order.resize(q.queued);
    for (uint32_t i = 0; i < q.queued; ++i) {
        q.order[i] = i;
    }
    const Material* mats = q.materials.data();
    const uint32_t* of = q.materialOf.data();
    const Vertex* v = q.vertices.data();
    auto first = q.order.begin();
    auto last = q.order.end();
    switch (q.sortMode) {
        case SpriteSortMode::ByTexture:
            std::stable_sort(first, last, [mats, of](uint32_t a, uint32_t b) {
                return Material::TextureLess(mats[of[a]], mats[of[b]]);
            });
            break;
        case SpriteSortMode::ByShader:
            std::stable_sort(first, last, [mats, of](uint32_t a, uint32_t b) {
                // std::less gives a total order on shader pointers, so quads of one shader end up
                // next to each other.
                return std::less<const ShaderProgram*>()(mats[of[a]].shader.get(),
                                                         mats[of[b]].shader.get());
            });
            break;
        case SpriteSortMode::ByBlendMode:
            std::stable_sort(first, last, [mats, of](uint32_t a, uint32_t b) {
                return static_cast<int>(mats[of[a]].blend) < static_cast<int>(mats[of[b]].blend);
            });
            break;
        case SpriteSortMode::DepthDescending:
            std::stable_sort(first, last,
                             [v](uint32_t a, uint32_t b) { return v[a * 4].z > v[b * 4].z; });
            break;
        case SpriteSortMode::DepthAscending:
            std::stable_sort(first, last,
                             [v](uint32_t a, uint32_t b) { return v[a * 4].z < v[b * 4].z; });
            break;
        // Any other mode keeps submission order.
        default:
            break;
    }
}

namespace {

bool IsSortedMode(SpriteSortMode mode) {
    // The modes listed here sort quads before drawing; any other mode flushes in submission order.
    return mode == SpriteSortMode::ByTexture || mode == SpriteSortMode::ByShader ||
           mode == SpriteSortMode::ByBlendMode || mode == SpriteSortMode::DepthDescending ||
           mode == SpriteSortMode::DepthAscending;
}

}  // namespace

// Draws every queued quad in runs, applying one material per run; a run can still take several
// draw calls when the ring wraps. Sorted modes compare each quad with the start of its run.
// Unsorted mode first checks for a changed index, which skips the Material compare between
// consecutive quads of one entry. For indices 0,0,1,2 where entry 1 equals entry 0, the runs are
// quads 0..2 and quad 3.
void SpriteBatch::Flush() {
    SpriteBatchQueue& q = _queue;
    if (q.queued == 0) {
        return;
    }
    q.shared->vertices->Bind();
    q.shared->indices->Bind();
    const Material* mats = q.materials.data();
    const uint32_t* of = q.materialOf.data();
    // Two quads share a run when they share a material entry, or when their entries
    // are equal materials.
    auto sameRun = [mats](uint32_t a, uint32_t b) { return a == b || mats[a] == mats[b]; };
    if (IsSortedMode(q.sortMode)) {
        SortOrder();
        const uint32_t* order = q.order.data();
        uint32_t run = 0;
        for (uint32_t i = 1; i < q.queued; ++i) {
            if (!sameRun(of[order[i]], of[order[run]])) {
                DrawRun(order, run, i - run);
                run = i;
            }
        }
        DrawRun(order, run, q.queued - run);
    } else {
        uint32_t run = 0;
        for (uint32_t i = 1; i < q.queued; ++i) {
            if (of[i] != of[i - 1] && !sameRun(of[i], of[run])) {
                DrawRun(nullptr, run, i - run);
                run = i;
            }
        }
        DrawRun(nullptr, run, q.queued - run);
    }
    // Clearing the counters here prepares the queue for the next Begin.
    q.queued = 0;
    // The queue no longer needs its textures and shaders.
    q.materials.clear();
}

void SpriteBatch::End() {
    SpriteBatchQueue& q = _queue;
    if (!q.begun) {
        Halt("Begin must be called before End");
        return;
    }
    // Immediate quads were drawn as they came, so only the shared flag and begun need resetting.
    if (q.sortMode == SpriteSortMode::Immediate) {
        q.shared->immediateInUse = false;
        q.begun = false;
        return;
    }
    // While any batch holds the Immediate flag, no other batch may end.
    if (q.shared->immediateInUse) {
        Halt("Cannot end one SpriteBatch while another is using SpriteSortMode::Immediate");
        return;
    }
    Flush();
    q.begun = false;
}

// Every quad in the run is drawn with the material of its first quad. order maps run positions to
// queue slots, or is null when the slots are contiguous.
void SpriteBatch::DrawRun(const uint32_t* order, uint32_t first, uint32_t count) {
    SpriteBatchQueue& q = _queue;
    SpriteBatchSharedResources& shared = *q.shared;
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
    q.materials[q.materialOf[order != nullptr ? order[first] : first]].Apply();

    Stats& stats = GetStats();
    const Vertex* source = q.vertices.data();
    uint32_t done = 0;
    // Take may give fewer quads than remain, so the loop continues until all are drawn. If Take
    // gives 10 and then wraps and gives 40, a run of 50 makes two draw calls, adding 2 to
    // drawCalls and 50 to quads.
    while (done < count) {
        int start = 0;
        const int taken = shared.Take(static_cast<int>(count - done), start);
        Vertex* out = &shared.staging[static_cast<size_t>(start) * 4];
        if (order == nullptr) {
            // Contiguous slots are copied as one block; with an order, each quad is copied on its
            // own.
            std::memcpy(out, source + static_cast<size_t>(first + done) * 4,
                        sizeof(Vertex) * 4 * static_cast<size_t>(taken));
        } else {
            for (int i = 0; i < taken; ++i) {
                std::memcpy(out + i * 4, source + static_cast<size_t>(order[first + done + i]) * 4,
                            sizeof(Vertex) * 4);
            }
        }
        shared.Upload(start, taken);
        // Each quad has six indices, so slot start begins at index start * 6.
        device->DrawIndexed(PrimitiveType::Triangles, shared.vertices.get(), shared.indices.get(),
                            start * 6, taken * 6);
        ++stats.drawCalls;
        stats.quads += static_cast<uint64_t>(taken);
        done += static_cast<uint32_t>(taken);
    }

    // The blend mode from before the run is put back if applying the material changed it.
    if (device->GetBlendMode() != previousBlend) {
        device->SetBlendMode(previousBlend);
    }
    // The pushed ModelView matrix is popped, then the caller's matrix mode is restored.
    if (transform) {
        device->SetMatrixMode(MatrixMode::ModelView);
        device->PopMatrix();
        device->SetMatrixMode(previousMode);
    }
}

}  // namespace Render

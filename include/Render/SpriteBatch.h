// Batched drawing of textured quads.
//
// A batch collects quads between Begin and End, optionally sorts them, and draws
// each run of quads that share a material with one indexed draw call. All batches
// stream their vertices into one shared dynamic vertex buffer of 8192 quads,
// written as a ring, and draw with one static index buffer. In the mode
// SpriteSortMode::Immediate every quad is drawn when it is added; only one batch at
// a time may be in that mode. Main thread only.
// Depends on the render device, GPU buffers, textures and shader programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "RefCounter.h"
#include "Render/IndexBuffer.h"
#include "Render/Material.h"
#include "Render/VertexBuffer.h"
#include "Render/VertexDeclaration.h"
#include "Utils/Color.h"
#include "Utils/FPoint.h"
#include "Utils/FRect.h"
#include "Utils/Vector3.h"

namespace Render {

class Texture;
class ShaderProgram;

enum class SpriteSortMode : int32_t {
    InOrder = 0,
    Immediate = 1,
    ByTexture = 2,
    ByShader = 3,
    ByBlendMode = 4,
    DepthDescending = 5,
    DepthAscending = 6,
};

// Corners are multiplied by the model-view matrix when added, and drawn with an
// identity model-view.
constexpr int32_t kSpriteTransformModelView = 1;

// A queued quad is its four vertices, in the order the corners were given (drawn as
// the triangles (0, 1, 2) and (0, 2, 3)), and the index of its material in the
// queue's list of materials.
// The buffers all batches share.
class SpriteBatchSharedResources : public RefCounter {
public:
    static constexpr int kQuadCapacity = 8192;
    static constexpr int kVertexCapacity = kQuadCapacity * 4;
    static constexpr int kIndexCapacity = kQuadCapacity * 6;
    // A run that would leave fewer free slots than this at the ring's end wraps to
    // slot 0 at once instead of being split.
    static constexpr int kMinSplit = 256;

    SpriteBatchSharedResources();
    ~SpriteBatchSharedResources() override;

    // Where the next `remaining` quads of a run go: sets `start` to the first slot
    // (wrapping the ring when needed) and returns how many are taken there.
    int Take(int remaining, int& start);
    // Uploads quads at `start` (from Take) from the staging array into the buffer's
    // storage, which is made once, with the buffer, and never re-specified: a new
    // storage at every wrap would have the driver allocate and free the whole ring
    // several times a second in play, and the C library's heap grows on such churn.
    void Upload(int start, int quads);

    boost::intrusive_ptr<IndexBuffer> indices;
    std::unique_ptr<VertexBuffer> vertices;
    // The CPU copy of the vertex buffer.
    std::vector<Vertex> staging;
    // Quad slots used since the last wrap.
    int usedQuads = 0;
    bool immediateInUse = false;
};

// The queued quads of one batch. Vertices are stored flat, four per quad, so a run
// of quads in adding order is one block. Materials are kept once per change of
// material between consecutive quads: a run of quads of one texture holds one set
// of references, however long it is. Flushing releases them; the storage is kept
// for the next batch.
class SpriteBatchQueue {
public:
    SpriteBatchQueue();
    ~SpriteBatchQueue();

    // Makes room for at least one more quad: the storage grows to max(64, twice the
    // current number of quads).
    void Grow();
    size_t Capacity() const { return materialOf.size(); }

    std::vector<Vertex> vertices;
    // Per queued quad, its index into `materials`.
    std::vector<uint32_t> materialOf;
    std::vector<Material> materials;
    // Drawing order of the sorted modes: indices of queued quads.
    std::vector<uint32_t> order;
    uint32_t queued = 0;
    bool begun = false;
    SpriteSortMode sortMode = SpriteSortMode::InOrder;
    int32_t transformMode = 0;
    boost::intrusive_ptr<SpriteBatchSharedResources> shared;
};

class SpriteBatch : public virtual RefCounter {
public:
    SpriteBatch();
    ~SpriteBatch() override;

    virtual void Begin(SpriteSortMode sortMode = SpriteSortMode::InOrder,
                       int32_t transformMode = 0);
    // An axis-aligned quad in the device's current colour; `source` is in texture
    // pixels. A null texture draws untextured coordinates 0.
    virtual void Draw(Texture* texture, ShaderProgram* shader, BlendMode blend, const FRect& source,
                      const FRect& destination, float z);
    // Vertex i is corner i with colour i and texture point i.
    virtual void DrawQuad(Texture* texture, ShaderProgram* shader, BlendMode blend,
                          const math::Vector3 (&corners)[4], const Color (&colors)[4],
                          const FPoint (&uv)[4]);
    // Draws and empties the queue; the batch stays begun.
    virtual void Flush();
    virtual void End();

    // The conveniences draw with the device's special shader. DrawTexture draws the
    // whole texture at its loaded size (a load under way is finished first).
    void DrawTexture(Texture* texture, BlendMode blend, const FPoint& position);
    void DrawRectUV(Texture* texture, BlendMode blend, const FRect& rect, const FRect& uv,
                    const Color& color);
    void DrawCorners(Texture* texture, BlendMode blend, const math::Vector3 (&corners)[4],
                     const Color& color, const FRect& uv);
    void DrawWithShader(Texture* texture, BlendMode blend, const math::Vector3 (&corners)[4],
                        const Color (&colors)[4], const FPoint (&uv)[4]);

    // Queues `quads` quads given as finished vertices, four per quad in corner order,
    // all with one material: what the quads would give through DrawQuad (corners
    // transformed in transform mode 1, each drawn at once in Immediate mode).
    void DrawVertices(Texture* texture, ShaderProgram* shader, BlendMode blend,
                      const Vertex* vertices, size_t quads);

    // For building many quads of one material in place: room in the queue for up to
    // `maxQuads` quads, or null when the batch takes quads one at a time (not begun,
    // Immediate mode, transform mode 1; use DrawVertices then). CommitQuads(n)
    // queues the first n quads written there; nothing else may be added between.
    Vertex* ReserveQuads(Texture* texture, ShaderProgram* shader, BlendMode blend, size_t maxQuads);
    void CommitQuads(size_t quads);

    bool IsBegun() const { return _queue.begun; }
    uint32_t GetQueuedCount() const { return _queue.queued; }

    // Drops the global reference to the shared buffers (at application shutdown);
    // batches still alive keep theirs.
    // Also empties the pool of reusable batches.
    static void ReleaseSharedResources();

    // A batch for one drawing call, from a pool, so that its storage is made once:
    // one that is not begun and that nobody else holds, or a new one added to the
    // pool.
    static boost::intrusive_ptr<SpriteBatch> Reusable();

    // Indexed draw calls made by all batches, for measurements.
    struct Stats {
        uint64_t drawCalls = 0;
        uint64_t quads = 0;
    };
    static Stats& GetStats();
    // The shared buffers, creating them when no batch exists yet.
    static SpriteBatchSharedResources* GetSharedResources();

private:
    // Where the next quad's four vertices go, with the material index set; null when
    // the batch is not begun (reported).
    Vertex* NextQuad(Texture* texture, ShaderProgram* shader, BlendMode blend);
    // Queues the quad written by NextQuad, or draws it at once in Immediate mode.
    void CommitQuad();
    // Corners transformed when the transform mode asks for it.
    void WriteQuad(Vertex* v, const math::Vector3 (&corners)[4], const Color (&colors)[4],
                   const FPoint (&uv)[4]) const;
    void WriteRect(Vertex* v, const FRect& rect, float z, const FRect& uv,
                   const Color& color) const;
    void Add(const math::Vector3 (&corners)[4], const Color (&colors)[4], const FPoint (&uv)[4],
             Texture* texture, ShaderProgram* shader, BlendMode blend);
    // Draws `count` quads with one material: the quads first .. first + count - 1 of
    // the queue, or those that `order` lists from `first` on.
    void DrawRun(const uint32_t* order, uint32_t first, uint32_t count);
    void SortOrder();

    SpriteBatchQueue _queue;
    int32_t _transformMode = 0;
    // The material of the quads ReserveQuads made room for.
    uint32_t _reservedMaterial = 0;
};

}  // namespace Render

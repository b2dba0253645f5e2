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

// One queued quad: its four vertices in the order the corners were given, drawn as
// the triangles (0, 1, 2) and (0, 2, 3).
struct SpriteEntry {
    Vertex vertices[4];
    Material material;
};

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

    boost::intrusive_ptr<IndexBuffer> indices;
    std::unique_ptr<VertexBuffer> vertices;
    // The CPU copy of the vertex buffer.
    std::vector<Vertex> staging;
    // Quad slots used since the last wrap.
    int usedQuads = 0;
    bool immediateInUse = false;
};

class SpriteBatchQueue {
public:
    SpriteBatchQueue();
    ~SpriteBatchQueue();

    std::vector<SpriteEntry> entries;
    // Pointers into `entries` in drawing order.
    std::vector<SpriteEntry*> order;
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

    // The conveniences draw with the device's special shader.
    void DrawTexture(Texture* texture, BlendMode blend, const FPoint& position);
    void DrawRectUV(Texture* texture, BlendMode blend, const FRect& rect, const FRect& uv,
                    const Color& color);
    void DrawCorners(Texture* texture, BlendMode blend, const math::Vector3 (&corners)[4],
                     const Color& color, const FRect& uv);
    void DrawWithShader(Texture* texture, BlendMode blend, const math::Vector3 (&corners)[4],
                        const Color (&colors)[4], const FPoint (&uv)[4]);

    bool IsBegun() const { return _queue.begun; }
    uint32_t GetQueuedCount() const { return _queue.queued; }

    // Drops the global reference to the shared buffers (at application shutdown);
    // batches still alive keep theirs.
    static void ReleaseSharedResources();

    // Indexed draw calls made by all batches, for measurements.
    struct Stats {
        uint64_t drawCalls = 0;
        uint64_t quads = 0;
    };
    static Stats& GetStats();
    // The shared buffers, creating them when no batch exists yet.
    static SpriteBatchSharedResources* GetSharedResources();

private:
    void Add(const math::Vector3 (&corners)[4], const Color (&colors)[4], const FPoint (&uv)[4],
             Texture* texture, ShaderProgram* shader, BlendMode blend);
    void DrawRun(SpriteEntry* const* run, int count);
    void SortOrder();

    SpriteBatchQueue _queue;
    int32_t _transformMode = 0;
};

}  // namespace Render

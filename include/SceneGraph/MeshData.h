// SceneGraph::MeshData: the geometry of a mesh (32-byte vertices and a 16-bit
// triangle list) with the box of its positions, shared by every copy of the mesh.
// Data is either held in memory from the start or read lazily from its place in a
// binary model file through the installed reader, and freed again by Unload.
// Every fill is checked: a mesh of more than 65536 vertices, or an index at or
// beyond the vertex count, is reported and leaves the data without arrays.
// Depends on RefCounter, the bounding box and the vertex declarations.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "RefCounter.h"
#include "Render/VertexDeclaration.h"
#include "SceneGraph/AxisAlignedBoundingBox.h"

namespace SceneGraph {

struct MeshVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    float tu = 0.0f, tv = 0.0f;
};
static_assert(sizeof(MeshVertex) == 32, "a mesh vertex is 32 bytes");

// Position (usage 0), normal (1) and texture coordinates (5), stride 32.
extern const Render::VertexElement MeshVertexDeclaration[];

// 16-bit indices address at most this many vertices.
constexpr size_t kMaxMeshVertices = 65536;

class MeshData : public RefCounter {
public:
    typedef boost::intrusive_ptr<MeshData> HardPtr;

    // Fills the arrays it is given (null for an array that is already there) from
    // the mesh record at offset of the file; answers false after reporting a
    // failure itself.
    typedef std::function<bool(const std::string& file, uint32_t offset,
                               std::vector<MeshVertex>* vertices, std::vector<uint16_t>* indices)>
        Reader;
    // The reader of lazy data; the binary model reader installs it. Returns the
    // previous one.
    static Reader SetReader(Reader reader);

    static constexpr uint32_t kInMemory = 0xffffffffu;

    // Data held in memory: both arrays are copied.
    MeshData(const std::vector<MeshVertex>& vertices, const std::vector<uint16_t>& indices);
    // Lazy data, read at the first Load.
    MeshData(const std::string& filename, uint32_t offset);

    // Reads the missing arrays of lazy data; nothing when both are there.
    void Load();
    // Frees the arrays of data that can be read again; data held in memory stays.
    void Unload();
    bool IsLazy() const { return !_filename.empty() && _offset != 0 && _offset != kInMemory; }

    int GetMemoryInUse() const;
    const AxisAlignedBoundingBox& GetBounds() const { return bounds; }
    const std::string& GetFilename() const { return _filename; }
    uint32_t GetOffset() const { return _offset; }
    // Counts the calls of Unload: a mesh prepared before the last one must prepare again.
    uint32_t GetReleaseCount() const { return _releaseCount; }
    // Counts the fills of the arrays, so that GPU buffers know when they are stale.
    uint32_t GetFillCount() const { return _fillCount; }

    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    AxisAlignedBoundingBox bounds;

private:
    // Checks the arrays just filled; bad ones are reported and dropped.
    void AcceptArrays();

    std::string _filename;
    uint32_t _offset;
    uint32_t _releaseCount = 0;
    uint32_t _fillCount = 0;
};

}  // namespace SceneGraph

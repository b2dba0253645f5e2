/*
 * Holds a mesh's vertices and 16-bit indices, either given in memory or read lazily from a file
 * and offset through one process-wide reader. Each fill is checked, extends the bounds and bumps
 * the fill count, which meshes compare against to re-upload. Unload frees file-read arrays and
 * bumps the release count, which marks meshes unprepared.
 */
#include "SceneGraph/MeshData.h"

#include <utility>

#include "Core/Log.h"
#include "Utils/Checks.h"

namespace SceneGraph {

// Interleaved 32-byte vertices: position is 3 floats at byte 0, normal 3 floats at 12, texture
// coordinate 2 floats at 24. The all-zero entry ends the list.
const Render::VertexElement MeshVertexDeclaration[] = {
    {Render::VertexUsage::Position, 3, Render::VertexType::Float, false, 32, 0},
    {Render::VertexUsage::Normal, 3, Render::VertexType::Float, false, 32, 12},
    {Render::VertexUsage::TexCoord0, 2, Render::VertexType::Float, false, 32, 24},
    {0, 0, 0, false, 0, 0}};

namespace {

// A function-local static, built on first use like the animation channel reader.
MeshData::Reader& LazyMeshDataReader() {
    static MeshData::Reader reader;
    return reader;
}

std::string DescribeMeshData(const std::string& filename, uint32_t offset) {
    if (filename.empty()) {
        return "mesh data in memory";
    }
    return "mesh data of '" + filename + "' at " + std::to_string(offset);
}

}  // namespace

// The old reader is returned so a caller can restore it.
MeshData::Reader MeshData::SetReader(Reader reader) {
    Reader previous = std::move(LazyMeshDataReader());
    LazyMeshDataReader() = std::move(reader);
    return previous;
}

MeshData::MeshData(const std::vector<MeshVertex>& vertexArray,
                   const std::vector<uint16_t>& indexArray)
    : vertices(vertexArray), indices(indexArray), _offset(kInMemory) {
    AcceptArrays();
}

MeshData::MeshData(const std::string& filename, uint32_t offset)
    : _filename(filename), _offset(offset) {}

void MeshData::Load() {
    // Both arrays held means nothing to read. If only one is held, the reader gets a null pointer
    // for it and fills just the other.
    if (!vertices.empty() && !indices.empty()) {
        return;
    }
    if (_filename.empty() && _offset == kInMemory) {
        // Data held in memory has nothing to read; its arrays were checked when made.
        return;
    }
    // File data needs a name and a non-zero offset. Anything else is asserted and left unread.
    if (_filename.empty() || _offset == 0) {
        Assert(!_filename.empty() && _offset != 0);
        return;
    }
    const Reader& reader = LazyMeshDataReader();
    if (!reader) {
        WriteError("No reader for " + DescribeMeshData(_filename, _offset));
        return;
    }
    const bool read = reader(_filename, _offset, vertices.empty() ? &vertices : nullptr,
                             indices.empty() ? &indices : nullptr);
    if (!read) {
        // The reader reported why; a partial read is not kept.
        std::vector<MeshVertex>().swap(vertices);
        std::vector<uint16_t>().swap(indices);
        return;
    }
    // A successful read is checked before it counts as a fill.
    AcceptArrays();
}

void MeshData::AcceptArrays() {
    std::string fault;
    // More vertices than kMaxMeshVertices is a fault before any index is looked at.
    if (vertices.size() > kMaxMeshVertices) {
        fault = std::to_string(vertices.size()) + " vertices are more than 16-bit indices address";
    } else {
        // The first bad index stops the check. For example, with 4 vertices, index 4 at position 7
        // is reported as beyond the 4 vertices.
        for (size_t i = 0; i < indices.size(); ++i) {
            if (indices[i] >= vertices.size()) {
                fault = "index " + std::to_string(indices[i]) + " at " + std::to_string(i) +
                        " is beyond the " + std::to_string(vertices.size()) + " vertices";
                break;
            }
        }
    }
    if (!fault.empty()) {
        WriteError("Bad " + DescribeMeshData(_filename, _offset) + ": " + fault);
        std::vector<MeshVertex>().swap(vertices);
        std::vector<uint16_t>().swap(indices);
        return;
    }
    // Bounds are only extended, never reset here, so a refill merges with the earlier box.
    for (const MeshVertex& v : vertices) {
        bounds.Extend(math::Vector3(v.x, v.y, v.z));
    }
    // A new fill count makes meshes re-upload their buffers.
    ++_fillCount;
}

void MeshData::Unload() {
    // The count rises even when nothing is freed, so meshes over in-memory data also become
    // unprepared, and their next Load returns at once.
    ++_releaseCount;
    // Only arrays read from a file are freed. In-memory arrays could not be read back.
    if (!vertices.empty() && !_filename.empty() && _offset != 0) {
        std::vector<MeshVertex>().swap(vertices);
        std::vector<uint16_t>().swap(indices);
    }
}

int MeshData::GetMemoryInUse() const {
    // Counts capacities, not sizes, so reserved but unused room is included.
    return static_cast<int>(sizeof(MeshData) + vertices.capacity() * sizeof(MeshVertex) +
                            indices.capacity() * sizeof(uint16_t));
}

}  // namespace SceneGraph

// SceneGraph::GPUSkinnedMesh: a skinned mesh blended by the vertex shader. Its
// vertices carry up to four bone influences (8-bit bone indices) and are uploaded
// once; every draw hands the shader the bone palette ("mBonesArray": three
// columns of each bone matrix) and the projection ("mViewProj"). It draws with
// the caller's special program when that has "mBonesArray", else with the
// program "SkinningDefault" that was registered when the mesh was made.
// Depends on the skinned mesh, the shader program and the render device.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Render/ShaderProgram.h"
#include "SceneGraph/SkinnedMesh.h"

namespace SceneGraph {

struct SkinnedVertex {
    SkinnedVertex() = default;
    // The rest vertex's position, normal and texture coordinates, no influence.
    explicit SkinnedVertex(const MeshVertex& rest)
        : x(rest.x),
          y(rest.y),
          z(rest.z),
          nx(rest.nx),
          ny(rest.ny),
          nz(rest.nz),
          tu(rest.tu),
          tv(rest.tv) {}

    float x = 0.0f, y = 0.0f, z = 0.0f;
    float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint8_t indices[4] = {0, 0, 0, 0};
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;
    float tu = 0.0f, tv = 0.0f;
};
static_assert(sizeof(SkinnedVertex) == 52, "a skinned vertex is 52 bytes");

// Position (usage 0), weights (2), bone indices as unsigned bytes (3), normal (1)
// and texture coordinates (5), stride 52.
extern const Render::VertexElement SkinnedVertexDeclaration[];

class GPUSkinnedMesh : public SkinnedMesh {
public:
    typedef boost::intrusive_ptr<GPUSkinnedMesh> HardPtr;
    // The first three columns of a bone matrix, column by column.
    typedef std::array<float, 12> PaletteEntry;

    // Takes "SkinningDefault" when the resource manager holds it.
    GPUSkinnedMesh();

    Mesh::HardPtr Clone() override;
    int GetMemoryInUse() const override;
    void Draw() override;
    void LoadGeometry() override;
    void UploadVertices(Render::VertexBuffer& buffer) override;
    // Fills the palette and sends it to the current special program.
    void BeforeDraw() override;

    // The vertices as uploaded: the first four influences of each vertex, weights
    // as stored, bone indices cut to their low 8 bits.
    std::vector<SkinnedVertex> BuildSkinnedVertices() const;

    const std::vector<PaletteEntry>& GetPalette() const { return _palette; }
    Render::ShaderProgram* GetShader() const { return _shader; }

private:
    void FitPalette();
    // Reports a reason the mesh is not drawn, once per mesh.
    void ReportNotDrawn(const std::string& reason);

    Render::ShaderProgram* _shader = nullptr;
    std::vector<PaletteEntry> _palette;
    bool _notDrawnReported = false;
};

}  // namespace SceneGraph

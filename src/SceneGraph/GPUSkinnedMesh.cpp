// GPU skinning: the 52-byte skinned vertices, the bone palette and the choice of
// the program a skinned mesh draws with.
#include "SceneGraph/GPUSkinnedMesh.h"

#include <algorithm>

#include "Core/Log.h"
#include "Core/ResourceManager.h"
#include "Render/RenderDeviceInterface.h"
#include "Utils/Checks.h"

namespace SceneGraph {

// The 52-byte skinned vertex: position at byte 0, four float weights at 12, four byte bone indices
// at 28, normal at 32 and texture coordinates at 44. The all-zero entry ends the list.
const Render::VertexElement SkinnedVertexDeclaration[] = {
    {Render::VertexUsage::Position, 3, Render::VertexType::Float, false, 52, 0},
    {Render::VertexUsage::Weights, 4, Render::VertexType::Float, false, 52, 12},
    {Render::VertexUsage::Indices, 4, Render::VertexType::UnsignedByte, false, 52, 28},
    {Render::VertexUsage::Normal, 3, Render::VertexType::Float, false, 52, 32},
    {Render::VertexUsage::TexCoord0, 2, Render::VertexType::Float, false, 52, 44},
    {0, 0, 0, false, 0, 0}};

namespace {

// The palette array and view-projection uniforms that the skinning program is searched for and
// fed.
const char* const kBonePaletteUniform = "mBonesArray";
const char* const kViewProjectionUniform = "mViewProj";
// 8-bit bone indices address this many bones.
constexpr size_t kMaxPaletteBones = 256;

}  // namespace

GPUSkinnedMesh::GPUSkinnedMesh() {
    // May find no program; Draw then reports the mesh as not drawn.
    _shader = ResourceManager::Instance().Find<Render::ShaderProgram>("SkinningDefault");
}

// The copy shares the same program and gets a palette sized to its copied bones.
Mesh::HardPtr GPUSkinnedMesh::Clone() {
    HardPtr copy(new GPUSkinnedMesh());
    CopySkinTo(*copy);
    copy->_shader = _shader;
    copy->FitPalette();
    return copy;
}

// Adds the extra size of this class and the palette's allocated entries to the base count.
int GPUSkinnedMesh::GetMemoryInUse() const {
    return SkinnedMesh::GetMemoryInUse() +
           static_cast<int>(sizeof(GPUSkinnedMesh) - sizeof(SkinnedMesh) +
                            _palette.capacity() * sizeof(PaletteEntry));
}

// Reallocates zeroed entries only when the bone count has changed, so the existing values stay
// otherwise. This requires _bones to be set.
void GPUSkinnedMesh::FitPalette() {
    if (_palette.size() != _bones->size()) {
        _palette.assign(_bones->size(), PaletteEntry{});
    }
}

void GPUSkinnedMesh::LoadGeometry() {
    SkinnedMesh::LoadGeometry();
    FitPalette();
}

std::vector<SkinnedVertex> GPUSkinnedMesh::BuildSkinnedVertices() const {
    std::vector<SkinnedVertex> skinned;
    if (!_data) {
        return skinned;
    }
    const std::vector<MeshVertex>& rest = _data->vertices;
    // Without tables that fit the vertices go up without influences; such a mesh
    // is not drawn, and uploads again once it has prepared.
    const bool weighted = HasWeightTables();
    skinned.reserve(rest.size());
    for (size_t j = 0; j < rest.size(); ++j) {
        skinned.emplace_back(rest[j]);
        SkinnedVertex& out = skinned.back();
        if (!weighted) {
            continue;
        }
        // At most four influences per vertex are kept. Indices are cut to 8 bits, so bone 300 is
        // written as 44.
        const std::vector<CBone::Weight>& influences = _tables->vertexWeights[j];
        const size_t used = std::min<size_t>(influences.size(), 4);
        for (size_t k = 0; k < used; ++k) {
            out.weights[k] = influences[k].weight;
            out.indices[k] = static_cast<uint8_t>(influences[k].index & 0xffu);
        }
    }
    return skinned;
}

void GPUSkinnedMesh::UploadVertices(Render::VertexBuffer& buffer) {
    const size_t vextexCount = _data ? _data->vertices.size() : 0;
    // An empty mesh asserts and leaves the buffer untouched.
    if (vextexCount == 0) {
        Assert(vextexCount > 0);
        return;
    }
    const std::vector<SkinnedVertex> skinned = BuildSkinnedVertices();
    buffer.Create(SkinnedVertexDeclaration);
    buffer.SetData(static_cast<int>(skinned.size()), skinned.data(), false);
}

void GPUSkinnedMesh::BeforeDraw() {
    FitPalette();
    for (size_t i = 0; i < _palette.size(); ++i) {
        const math::Matrix4 b = GetBoneMatrix(i);
        PaletteEntry& entry = _palette[i];
        // Each entry is 12 floats holding the first three columns of the bone matrix, each with
        // its four rows: entry[0..3] is column 0.
        for (int column = 0; column < 3; ++column) {
            for (int row = 0; row < 4; ++row) {
                entry[static_cast<size_t>(column * 4 + row)] = b.m[row][column];
            }
        }
    }
    Render::ShaderProgram* program = Render::device->GetSpecShader();
    // The palette goes to the device's current special program, 12 floats per bone.
    if (program != nullptr && !_palette.empty()) {
        program->SetUniformFloats(kBonePaletteUniform, _palette.front().data(),
                                  static_cast<int>(12 * _palette.size()));
    }
}

void GPUSkinnedMesh::ReportNotDrawn(const std::string& reason) {
    // Reported once per mesh, so a mesh that fails every frame writes a single error.
    if (!_notDrawnReported) {
        _notDrawnReported = true;
        WriteError("GPU-skinned mesh not drawn: " + reason);
    }
}

void GPUSkinnedMesh::Draw() {
    if (!PrepareSkin()) {
        return;
    }
    Render::ShaderProgram* const current = Render::device->GetSpecShader();
    // The current special program is used if it has the palette uniform; otherwise the default
    // skinning program is used.
    Render::ShaderProgram* program =
        current != nullptr && current->HasUniform(kBonePaletteUniform) ? current : _shader;
    if (program == nullptr) {
        ReportNotDrawn("no special program with \"mBonesArray\" and no \"SkinningDefault\"");
        return;
    }
    if (program != current) {
        // Loads the program when it is not yet.
        program->Begin();
    }
    // Every bone index a vertex can carry must address three entries of the array,
    // or the shader reads outside it.
    const int needed = 3 * static_cast<int>(std::min(_bones->size(), kMaxPaletteBones));
    const int available = program->GetUniformArraySize(kBonePaletteUniform);
    if (available >= needed) {
        if (program->HasUniform(kViewProjectionUniform)) {
            const math::Matrix4 projection = Render::device->GetMatrix(MatrixMode::Projection);
            program->SetUniformFloats(kViewProjectionUniform, projection.Data(), 16);
        }
        Mesh::Draw();
    } else {
        ReportNotDrawn("its " + std::to_string(_bones->size()) + " bones need " +
                       std::to_string(needed) + " entries of \"mBonesArray\", the program '" +
                       program->GetName() + "' has " + std::to_string(available));
    }
    // A program begun only for this draw is ended, and the program that was current before is
    // begun again.
    if (program != current) {
        program->End();
        if (current != nullptr) {
            current->Begin();
        }
    }
}

}  // namespace SceneGraph

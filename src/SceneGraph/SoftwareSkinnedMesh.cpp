// Software skinning: per-copy vertex buffers, bone-matrix change detection and the
// CPU blend of positions and normals.
#include "SceneGraph/SoftwareSkinnedMesh.h"

#include <cmath>

#include "Render/RenderDeviceInterface.h"

namespace SceneGraph {

// Builds a copy that reuses this mesh's skin through CopySkinTo but gets a fresh vertex buffer, so
// skinning one copy never overwrites the vertices another copy draws.
Mesh::HardPtr SoftwareSkinnedMesh::Clone() {
    HardPtr copy(new SoftwareSkinnedMesh());
    CopySkinTo(*copy);
    copy->_vertexBuffer = std::make_shared<Render::VertexBuffer>();
    // The copy's vertices are its own; the indices stay shared with the others.
    copy->_uploaded = std::make_shared<UploadedFills>(*_uploaded);
    // No vertices have been uploaded into the new buffer yet; only the index count carried over
    // from the shared fills still applies.
    copy->_uploaded->vertices = 0;
    // Sizes the copy's bone-matrix cache and skinned-vertex array before its first BeforeDraw.
    copy->FitSkinningArrays();
    return copy;
}

// Adds the fields this class has beyond SkinnedMesh and the reserved heap room of both arrays;
// capacity is used rather than size because reserved room is allocated too.
int SoftwareSkinnedMesh::GetMemoryInUse() const {
    return SkinnedMesh::GetMemoryInUse() +
           static_cast<int>(sizeof(SoftwareSkinnedMesh) - sizeof(SkinnedMesh) +
                            _boneMatrices.capacity() * sizeof(math::Matrix4) +
                            _skinnedVertices.capacity() * sizeof(MeshVertex));
}

// Keeps one cached matrix per bone and one output vertex per rest vertex. Any resize clears
// _bufferSkinned, so the next BeforeDraw reskins even when no bone moved. For example, going from
// 3 to 5 bones replaces all cached matrices with 5 identities.
void SoftwareSkinnedMesh::FitSkinningArrays() {
    if (_boneMatrices.size() != _bones->size()) {
        _boneMatrices.assign(_bones->size(), math::Matrix4::Identity);
        _bufferSkinned = false;
    }
    // A mesh without data counts as zero vertices, which empties the output array.
    const size_t vertexCount = _data ? _data->vertices.size() : 0;
    if (_skinnedVertices.size() != vertexCount) {
        _skinnedVertices.resize(vertexCount);
        _bufferSkinned = false;
    }
}

void SoftwareSkinnedMesh::LoadGeometry() {
    SkinnedMesh::LoadGeometry();
    // The loaded geometry may have a different vertex count, so the arrays are refitted here.
    FitSkinningArrays();
}

void SoftwareSkinnedMesh::UploadVertices(Render::VertexBuffer& buffer) {
    SkinnedMesh::UploadVertices(buffer);
    // The buffer holds rest vertices again: the next draw skins whatever the bones.
    _bufferSkinned = false;
}

// Every cached matrix is overwritten even after a change is found, so the loop cannot stop early;
// the result is true if at least one bone differs from the previous call.
bool SoftwareSkinnedMesh::UpdateBoneMatrices() {
    bool changed = false;
    for (size_t i = 0; i < _boneMatrices.size(); ++i) {
        const math::Matrix4 bone = GetBoneMatrix(i);
        if (bone != _boneMatrices[i]) {
            changed = true;
        }
        _boneMatrices[i] = bone;
    }
    return changed;
}

void SoftwareSkinnedMesh::BeforeDraw() {
    // A mesh without weight tables is left unskinned.
    if (!HasWeightTables()) {
        return;
    }
    FitSkinningArrays();
    // Reskinning is skipped only when no bone moved and the buffer already holds skinned vertices.
    if (!UpdateBoneMatrices() && _bufferSkinned) {
        return;
    }
    const std::vector<MeshVertex>& rest = _data->vertices;
    const VertexWeights& vertexWeights = _tables->vertexWeights;
    BlendedBoneMatrix s;
    for (size_t j = 0; j < rest.size(); ++j) {
        // Combines the bone matrices named by this vertex's weights into s; position and normal
        // are both transformed by the same blend.
        s.Blend(vertexWeights[j], _boneMatrices.data());
        const MeshVertex& in = rest[j];
        MeshVertex& out = _skinnedVertices[j];
        const math::Vector3 position = s.Point(in.x, in.y, in.z);
        math::Vector3 normal = s.Direction(in.nx, in.ny, in.nz);
        // As math::Vector3::Normalize: the zero normal stays zero.
        const float lengthSquared = normal.Dot(normal);
        // Blending can change the normal's length, so it is rescaled to unit length.
        if (lengthSquared > 0.0f) {
            normal = normal * (1.0f / std::sqrt(lengthSquared));
        }
        out.x = position.x;
        out.y = position.y;
        out.z = position.z;
        out.nx = normal.x;
        out.ny = normal.y;
        out.nz = normal.z;
        // Texture coordinates are copied through unchanged.
        out.tu = in.tu;
        out.tv = in.tv;
    }
    // The whole skinned array replaces the buffer contents from offset 0.
    _vertexBuffer->SetSubData(0, static_cast<int>(_skinnedVertices.size()),
                              _skinnedVertices.data());
    _bufferSkinned = true;
}

void SoftwareSkinnedMesh::Draw() {
    // When PrepareSkin fails, nothing is drawn.
    if (!PrepareSkin()) {
        return;
    }
    // The skinned vertices are in world space already.
    Render::device->SetMatrixMode(MatrixMode::ModelView);
    Render::device->PushMatrix();
    // An identity model-view matrix keeps the node transform from being applied a second time.
    Render::device->LoadMatrix(math::Matrix4::Identity);
    Mesh::Draw();
    // The mode is set again so the pop acts on the model-view stack whatever mode Mesh::Draw
    // leaves.
    Render::device->SetMatrixMode(MatrixMode::ModelView);
    Render::device->PopMatrix();
}

}  // namespace SceneGraph

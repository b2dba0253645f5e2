/*
 * A drawable mesh over MeshData. LoadGeometry fills the data and records the data's release count.
 * Prepare uploads vertex and index buffers whenever the data's fill count differs from the one
 * last uploaded. Draw prepares on demand and draws indexed triangles. Copies share the buffers,
 * the upload record and the data, but each gets its own material clone, so one upload serves every
 * copy.
 */
#include "SceneGraph/Mesh.h"

#include <algorithm>

#include "Render/RenderDeviceInterface.h"
#include "Utils/Checks.h"

namespace SceneGraph {

Mesh::Mesh()
    : _vertexBuffer(std::make_shared<Render::VertexBuffer>()),
      _indexBuffer(std::make_shared<Render::IndexBuffer>()),
      _uploaded(std::make_shared<UploadedFills>()) {}

Mesh::HardPtr Mesh::Clone() {
    HardPtr copy(new Mesh());
    CopyMeshPartTo(*copy);
    return copy;
}

void Mesh::CopyMeshPartTo(Mesh& copy) {
    // The source is loaded first so the copy starts with loaded data and a matching prepared
    // state.
    if (!IsPrepared()) {
        LoadGeometry();
    }
    // These are pointer copies: Release or a re-upload on one mesh affects every copy.
    copy._vertexBuffer = _vertexBuffer;
    copy._indexBuffer = _indexBuffer;
    copy._uploaded = _uploaded;
    copy._data = _data;
    copy._prepared = _prepared;
    copy._preparedAtRelease = _preparedAtRelease;
    if (_material) {
        copy._material = _material->Clone();
    }
}

int Mesh::GetMemoryInUse() const {
    return static_cast<int>(sizeof(Mesh)) + (_data ? _data->GetMemoryInUse() : 0);
}

bool Mesh::IsPrepared() const {
    // Preparation goes stale once the data has been unloaded since, even by another mesh sharing
    // it. For example, prepared at release count 3, then one Unload makes the count 4, and the
    // mesh is no longer prepared.
    return _prepared && _data && _preparedAtRelease == _data->GetReleaseCount();
}

void Mesh::SetData(const MeshData::HardPtr& data) {
    _data = data;
    // New data must be loaded again, and a missing-data assert may fire again.
    _prepared = false;
    _missingDataReported = false;
}

void Mesh::LoadGeometry() {
    if (!_data) {
        // The assert fires once per SetData, not on every draw.
        if (!_missingDataReported) {
            _missingDataReported = true;
            Assert(!!_data);
        }
        return;
    }
    _data->Load();
    _prepared = true;
    _preparedAtRelease = _data->GetReleaseCount();
}

void Mesh::ReleaseGeometry() {
    if (_data) {
        _data->Unload();
    }
    _prepared = false;
}

void Mesh::UploadVertices(Render::VertexBuffer& buffer) {
    buffer.Create(MeshVertexDeclaration);
    buffer.SetData(static_cast<int>(_data->vertices.size()), _data->vertices.data(), false);
}

bool Mesh::BuffersReady() const {
    // Ready means both buffers hold the current fill. For example, after a reload the fill count
    // is 2 while the upload record is 1, so Prepare uploads again.
    return _vertexBuffer && _indexBuffer && _vertexBuffer->IsValid() && _indexBuffer->IsValid() &&
           _data && _uploaded->vertices == _data->GetFillCount() &&
           _uploaded->indices == _data->GetFillCount();
}

void Mesh::Prepare() {
    if (!IsPrepared()) {
        LoadGeometry();
    }
    if (!_data) {
        return;
    }
    const uint32_t fill = _data->GetFillCount();
    // Empty arrays (a failed read, refused data) are not uploaded: the buffers stay
    // invalid and the mesh draws nothing.
    if (_data->vertices.empty()) {
        return;
    }
    // Re-uploads when the buffer is invalid or another fill of the data has come in since the last
    // upload.
    if (!_vertexBuffer->IsValid() || _uploaded->vertices != fill) {
        UploadVertices(*_vertexBuffer);
        _uploaded->vertices = fill;
    }
    const int indexCount = static_cast<int>(_data->indices.size());
    // No indices is asserted, but an empty index buffer is still created and the fill is recorded,
    // so the upload is not retried on every draw.
    if (!indexCount) {
        Assert(indexCount);
    }
    if (!_indexBuffer->IsValid() || _uploaded->indices != fill) {
        _indexBuffer->Create();
        if (indexCount) {
            _indexBuffer->SetData(indexCount, _data->indices.data(), false);
        }
        _uploaded->indices = fill;
    }
}

void Mesh::Release() {
    // Releases the buffers shared with copies and unloads the data. The next Draw prepares again.
    _vertexBuffer->Release();
    _indexBuffer->Release();
    ReleaseGeometry();
}

void Mesh::Draw() {
    // Prepare is tried once. If the buffers still are not ready, for example because of empty
    // data, nothing is drawn.
    if (!IsPrepared() || !BuffersReady()) {
        Prepare();
        if (!BuffersReady()) {
            return;
        }
    }
    if (_material) {
        Render::device->ApplyMaterial(_material);
    }
    BeforeDraw();
    // Clamps to the smaller of the data's index count and the uploaded buffer's size.
    const int count = std::min(static_cast<int>(_data->indices.size()), _indexBuffer->GetSize());
    if (count > 0) {
        Render::device->DrawIndexed(PrimitiveType::Triangles, _vertexBuffer.get(),
                                    _indexBuffer.get(), 0, count);
    }
}

bool Mesh::HitTest(const math::Vector3&, const math::Vector3&) {
    // Plain meshes have no hit test: the call asserts and reports no hit.
    Assert(false);
    return false;
}

void Mesh::GetBounds(AxisAlignedBoundingBox& box, const math::Matrix4&) const {
    // The matrix is ignored: the box is in the data's own space, and empty without data.
    box = _data ? _data->GetBounds() : AxisAlignedBoundingBox();
}

}  // namespace SceneGraph

// SceneGraph::Mesh: an indexed triangle list with one material, drawn from GPU
// vertex and index buffers. The buffers and the geometry (SceneGraph::MeshData)
// are shared by every copy of a mesh; each copy has a material of its own.
// A release of the shared data by any copy is seen by all: a copy prepared before
// it prepares (and reads lazy data) again at its next Draw or Prepare.
// Depends on the mesh data, the material, the GPU buffers and the render device.
#pragma once

#include <memory>

#include "RefCounter.h"
#include "Render/IndexBuffer.h"
#include "Render/VertexBuffer.h"
#include "SceneGraph/AxisAlignedBoundingBox.h"
#include "SceneGraph/Material.h"
#include "SceneGraph/MeshData.h"
#include "Utils/Matrix4.h"
#include "Utils/Vector3.h"

namespace SceneGraph {

class Mesh : public RefCounter {
public:
    typedef boost::intrusive_ptr<Mesh> HardPtr;

    Mesh();
    ~Mesh() override = default;

    // A copy sharing the GPU buffers and the data, with a copy of the material.
    virtual HardPtr Clone();
    virtual int GetMemoryInUse() const;
    // Draws with the caller's model-view, draw mode and shader; prepares first
    // when a GPU buffer is missing or stale.
    virtual void Draw();
    // A plain mesh has no hit test: reported, false.
    virtual bool HitTest(const math::Vector3& origin, const math::Vector3& direction);
    // The data's box; the matrix is not applied.
    virtual void GetBounds(AxisAlignedBoundingBox& box, const math::Matrix4& matrix) const;
    virtual void LoadGeometry();
    virtual void ReleaseGeometry();
    virtual void UploadVertices(Render::VertexBuffer& buffer);
    virtual void BeforeDraw() {}

    // Brings data, vertex buffer and index buffer to a drawable state.
    void Prepare();
    // Frees the shared GPU buffers and releases the shared data.
    void Release();
    // Whether this copy's geometry is loaded and no copy released it since.
    bool IsPrepared() const;

    void SetData(const MeshData::HardPtr& data);
    void SetMaterial(const Material::HardPtr& material) { _material = material; }
    MeshData::HardPtr GetData() const { return _data; }
    Material::HardPtr GetMaterial() const { return _material; }
    const std::shared_ptr<Render::VertexBuffer>& GetVertexBuffer() const { return _vertexBuffer; }
    const std::shared_ptr<Render::IndexBuffer>& GetIndexBuffer() const { return _indexBuffer; }

protected:
    // Which fill of the data the shared buffers hold; shared like the buffers.
    struct UploadedFills {
        uint32_t vertices = 0;
        uint32_t indices = 0;
    };

    // Gives the copy this mesh's buffers, data and prepared state and a clone of
    // the material, preparing the geometry first when it is not.
    void CopyMeshPartTo(Mesh& copy);

    std::shared_ptr<Render::VertexBuffer> _vertexBuffer;
    std::shared_ptr<Render::IndexBuffer> _indexBuffer;
    std::shared_ptr<UploadedFills> _uploaded;
    Material::HardPtr _material;
    MeshData::HardPtr _data;
    bool _prepared = false;

private:
    bool BuffersReady() const;

    // The data's release count when this copy last loaded its geometry.
    uint32_t _preparedAtRelease = 0;
    // "!!_data" is reported once until SetData.
    bool _missingDataReported = false;
};

}  // namespace SceneGraph

// Render::ModelAnimation: the resource through which the engine knows a 3D model: a
// name, a model file path, a placement and the model tree read from the file, which
// is the prototype that copies are taken from (Clone, or GetModel()->Clone()).
//
// The model file is read when the resource is made, the binary form (path + ".bin")
// preferred to the XML form (path itself); the root carries the placement as both
// its rest and its current transform. The loader (ModelAnimationLoader) does only
// the GPU part: the first use prepares every mesh (lazy binary data read, buffers
// uploaded), the release of the last use frees them. A resource whose file could
// not be read holds no model: it loads and unloads without touching a mesh.
// The resource neither advances nor draws its model; whoever shows one takes a copy.
// The class lives with the scene graph, which it reads, under the name the resource
// model knows it by. Main thread only. Depends on the resource base and its loader,
// the model node and the model readers, the virtual file system and the XML reader.
#pragma once

#include <functional>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "Core/Resource.h"
#include "SceneGraph/Mesh.h"
#include "SceneGraph/ModelNode.h"
#include "Utils/Matrix4.h"
#include "Utils/Xml.h"

namespace Render {

class ModelAnimation : public Resource {
public:
    typedef boost::intrusive_ptr<ModelAnimation> HardPtr;
    using MeshFunction = std::function<void(const SceneGraph::Mesh::HardPtr&)>;

    // Reads an "animation" element of a "ModelAnimations" section: "id", "path" and
    // the optional placement children "scaling", "rotation" (radians about x, y and
    // z) and "translation", applied in that order; then reads the model.
    explicit ModelAnimation(const Xml::Element* element);

    // The element's resource, or null, with the reader's report, when it lacks "id"
    // or "path".
    static ModelAnimation* CreateFromXml(const Xml::Element* element);

    const std::string& GetName() const override { return _id; }
    // The object, the strings and the model's estimate.
    int GetMemoryInUse() const override;

    // A new resource of the same name, path and placement with a copy of the model
    // (indexed, skinned meshes bound), not loaded, without uses and without a loader.
    virtual HardPtr Clone() const;

    SceneGraph::ModelNode::HardPtr GetModel() const { return _model; }
    const std::string& GetPath() const { return _path; }
    const math::Matrix4& GetTransform() const { return _transform; }

    // Calls fn for every mesh of every mesh node of the model, nodes in the model's
    // list order and meshes in node order; nothing for no model.
    static void ForEachMesh(const SceneGraph::ModelNode::HardPtr& model, const MeshFunction& fn);

private:
    // The copy made by Clone.
    ModelAnimation(const ModelAnimation& prototype, SceneGraph::ModelNode::HardPtr model);

    void ReadModel();

    std::string _path;
    std::string _id;
    SceneGraph::ModelNode::HardPtr _model;
    math::Matrix4 _transform;
};

}  // namespace Render

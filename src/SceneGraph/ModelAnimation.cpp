// The model-animation resource: its description, the reading of its model file and
// its copies.
#include "SceneGraph/ModelAnimation.h"

#include "Core/ModelAnimationLoader.h"
#include "File/Path.h"
#include "IO/VirtualFileSystem.h"
#include "SceneGraph/BinaryContentProvider.h"
#include "SceneGraph/XmlContentProvider.h"
#include "Utils/Checks.h"
#include "Utils/Str.h"

namespace Render {

namespace {

// The (x, y, z) of a placement child; false when the element has no such child.
bool ReadPlacementVector(const Xml::Element* element, const char* child, math::Vector3& v) {
    const Xml::Element* xe = element->first_node(child);
    if (xe == nullptr) {
        return false;
    }
    v = math::Vector3(Xml::GetFloatAttribute(xe, "x"), Xml::GetFloatAttribute(xe, "y"),
                      Xml::GetFloatAttribute(xe, "z"));
    return true;
}

}  // namespace

ModelAnimation::ModelAnimation(const Xml::Element* element) {
    _id = Xml::GetStringAttribute(element, "id");
    std::string path = Xml::GetStringAttribute(element, "path");
    Path::Validate(path, "");
    _path = Str::NormalizeSlashes(path);

    // Row vectors: scaled, then rotated, then moved.
    math::Vector3 v;
    // An absent scaling, rotation or translation child adds no factor.
    if (ReadPlacementVector(element, "scaling", v)) {
        _transform *= math::Matrix4::Scaling(v);
    }
    if (ReadPlacementVector(element, "rotation", v)) {
        // Pitch about x, yaw about y, roll about z.
        _transform *= math::Matrix4::RotationYawPitchRoll(v);
    }
    if (ReadPlacementVector(element, "translation", v)) {
        _transform *= math::Matrix4::Translation(v);
    }

    // The model is read only after the transform is built, so ReadModel can place it.
    ReadModel();
    _loader = new ModelAnimationLoader();
}

ModelAnimation::ModelAnimation(const ModelAnimation& prototype,
                               SceneGraph::ModelNode::HardPtr model)
    : Resource(),
      _path(prototype._path),
      _id(prototype._id),
      _model(std::move(model)),
      _transform(prototype._transform) {}

ModelAnimation* ModelAnimation::CreateFromXml(const Xml::Element* element) {
    bool complete = true;
    // Both attributes are checked so that each missing one is reported, not just the first.
    for (const char* required : {"id", "path"}) {
        if (!Xml::HasAttribute(element, required)) {
            // The reader reports the missing attribute.
            Xml::GetStringAttribute(element, required);
            complete = false;
        }
    }
    return complete ? new ModelAnimation(element) : nullptr;
}

void ModelAnimation::ReadModel() {
    SceneGraph::ContentProvider::HardPtr provider;
    // A binary file at the path plus ".bin" is preferred. For example, "models/hero" tries
    // "models/hero.bin", else reads XML from "models/hero".
    std::string file = _path + ".bin";
    if (IO::VirtualFileSystem::Instance().FileExists(file)) {
        provider = new SceneGraph::BinaryContentProvider();
    } else {
        provider = new SceneGraph::XmlContentProvider();
        file = _path;
    }
    _model = provider->Load(file);
    // A failed load is asserted, and the resource is kept with no model.
    Assert(!!_model);
    if (_model) {
        // The same matrix is set as both base and local transform, so ModelNode::Update, which
        // resets to the base each frame, keeps this placement.
        _model->SetTransform(_transform);
        _model->SetLocalTransform(_transform);
    }
}

int ModelAnimation::GetMemoryInUse() const {
    int bytes = static_cast<int>(sizeof(*this) + _path.capacity() + _id.capacity());
    if (_model) {
        bytes += _model->GetMemoryInUse();
    }
    return bytes;
}

ModelAnimation::HardPtr ModelAnimation::Clone() const {
    SceneGraph::ModelNode::HardPtr copy;
    if (_model) {
        // ModelNode::Clone returns a ModelNode behind the SceneNode pointer, which the static_cast
        // relies on.
        copy = static_cast<SceneGraph::ModelNode*>(_model->Clone().get());
    }
    return HardPtr(new ModelAnimation(*this, copy));
}

void ModelAnimation::ForEachMesh(const SceneGraph::ModelNode::HardPtr& model,
                                 const MeshFunction& fn) {
    if (!model) {
        return;
    }
    // Only the model's listed mesh nodes are visited; a null model visits nothing.
    for (const SceneGraph::MeshNode::HardPtr& node : model->GetMeshNodes()) {
        for (const SceneGraph::Mesh::HardPtr& mesh : node->GetMeshes()) {
            fn(mesh);
        }
    }
}

}  // namespace Render

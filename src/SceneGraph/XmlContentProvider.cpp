/*
 * Turns a model XML file into a ModelNode tree. Load parses the file and hands its root "model"
 * element to XmlModelReader. The reader builds named scene nodes recursively, with meshes given
 * inline or taken by "ref" from "meshes", materials from "materials", bones with their vertex
 * weights, and finally animations. Animations run against the node index that is built once every
 * node is in place. A missing attribute or element is reported with the file path through Halt,
 * and only the affected element is left out, so reading continues with the rest.
 */
#include "SceneGraph/XmlContentProvider.h"

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <vector>

#include "File/FileMethods.h"
#include "SceneGraph/KeyFramedAnimation.h"
#include "SceneGraph/MaterialRecord.h"
#include "SceneGraph/Mesh.h"
#include "SceneGraph/MeshData.h"
#include "SceneGraph/MeshNode.h"
#include "SceneGraph/SkinnedMesh.h"
#include "Utils/Checks.h"
#include "Utils/Xml.h"

namespace SceneGraph {

namespace {

using Xml::Element;

// The children of a name, in document order.
std::vector<const Element*> XmlModelChildren(const Element* parent, const char* name) {
    std::vector<const Element*> children;
    // first_node and next_sibling are given the name, so elements with other names are passed
    // over.
    for (const Element* child = parent->first_node(name); child != nullptr;
         child = child->next_sibling(name)) {
        children.push_back(child);
    }
    return children;
}

// One Load: the file's path for the reports and its "model" element, which "ref"
// and "material" look their targets up in.
class XmlModelReader {
public:
    // The reader is built and used within one Load call; it reads from the parsed document, which
    // must outlive it.
    XmlModelReader(const std::string& path, const Element* modelElement)
        : _path(path), _modelElement(modelElement) {}

    ModelNode* Read();

private:
    // Each report carries the model file's path so that messages from different files can be told
    // apart.
    void Report(const std::string& what) const { Halt("Model file '" + _path + "': " + what); }
    // Whether the element has every attribute named; the first missing one is
    // reported.
    bool HasAttributes(const Element* e, std::initializer_list<const char*> names) const;
    // The first child of the name, or null after a report.
    const Element* RequiredChild(const Element* e, const char* name) const;
    float Float(const Element* e, const char* name) const {
        return Xml::GetFloatAttribute(e, name);
    }

    // The element's sixteen "_rc" attributes; false after a report when one is missing.
    bool ReadMatrix(const Element* e, math::Matrix4& matrix) const;
    // The first "matrix" child, the identity when there is none or it is incomplete.
    math::Matrix4 FirstMatrix(const Element* e) const;

    SceneNode::HardPtr ReadNode(const Element* e, SceneNode* parent) const;
    Mesh::HardPtr ReadMesh(const Element* e) const;
    // A plain mesh, or a skinned one of the kind the device allows with its bones
    // when "bones" has a "count" above 0.
    Mesh::HardPtr MakeMesh(const Element* e) const;
    SkinnedMesh::Bones ReadBones(const Element* bonesElement) const;
    const Element* FindById(const char* section, const char* element, const std::string& id) const;
    void ReadVertices(const Element* vertices, std::vector<MeshVertex>& out) const;
    void ReadFaces(const Element* faces, std::vector<uint16_t>& out) const;
    Material::HardPtr ReadMaterial(const Element* e) const;
    Animation::HardPtr ReadAnimation(const Element* e, const ModelNode& model) const;
    // The keys of the first list of each kind.
    void ReadKeys(const Element* channelElement, KeyFramedAnimationChannel& channel) const;
    using AddVectorKey = void (KeyFramedAnimationChannel::*)(float, const math::Vector3&);
    void ReadVectorKeys(const Element* channelElement, const char* listName, const char* keyName,
                        KeyFramedAnimationChannel& channel, AddVectorKey add) const;

    // Held by reference: the caller's string must outlive the reader, as Load's path argument
    // does.
    const std::string& _path;
    const Element* _modelElement;
};

bool XmlModelReader::HasAttributes(const Element* e,
                                   std::initializer_list<const char*> names) const {
    // Names are checked in list order and only the first missing one is reported. For example, a
    // vertex lacking "nx" and "tv" reports "nx" alone.
    for (const char* name : names) {
        if (!Xml::HasAttribute(e, name)) {
            Report("'" + std::string(e->name()) + "' without attribute '" + name + "' is left out");
            return false;
        }
    }
    return true;
}

const Element* XmlModelReader::RequiredChild(const Element* e, const char* name) const {
    const Element* child = e->first_node(name);
    if (child == nullptr) {
        Report("'" + std::string(e->name()) + "' without element '" + name + "' is left out");
    }
    return child;
}

bool XmlModelReader::ReadMatrix(const Element* e, math::Matrix4& matrix) const {
    // Attribute names run from "_11" to "_44", row digit first. For example, row 2 and column 3
    // give "_34", stored in m[2][3].
    char name[4] = {'_', '1', '1', '\0'};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            name[1] = static_cast<char>('1' + row);
            name[2] = static_cast<char>('1' + column);
            if (!HasAttributes(e, {name})) {
                // A missing entry stops the read and leaves the earlier entries already written.
                return false;
            }
            matrix.m[row][column] = Float(e, name);
        }
    }
    return true;
}

math::Matrix4 XmlModelReader::FirstMatrix(const Element* e) const {
    math::Matrix4 matrix;
    const Element* matrixElement = e->first_node("matrix");
    // An incomplete matrix yields the identity instead of a partly filled matrix.
    if (matrixElement != nullptr && !ReadMatrix(matrixElement, matrix)) {
        return math::Matrix4::Identity;
    }
    return matrix;
}

ModelNode* XmlModelReader::Read() {
    // The model is the tree's root: it has no parent, tag 0, and an empty name when the attribute
    // is missing. The caller owns the returned pointer.
    ModelNode* model =
        new ModelNode(Xml::GetStringAttributeOr(_modelElement, "name", ""), nullptr, 0);
    for (const Element* e : XmlModelChildren(_modelElement, "node")) {
        const SceneNode::HardPtr node = ReadNode(e, model);
        // A node that failed to read has already been reported.
        if (!node) {
            continue;
        }
        // Only a node in the tree may be listed: a copy finds its mesh nodes by name.
        if (!model->AddChild(node)) {
            Report("a second top-level node named '" + node->GetName() + "' is left out");
            continue;
        }
        model->AppendMeshNodes(node);
    }
    // Channels find their nodes, and skinned meshes their bones' nodes, in the index.
    model->IndexNodes();
    if (const Element* animations = _modelElement->first_node("animations")) {
        for (const Element* e : XmlModelChildren(animations, "animation")) {
            if (const Animation::HardPtr animation = ReadAnimation(e, *model)) {
                model->AddAnimation(animation);
            }
        }
    }
    return model;
}

// A node with at least one "mesh" child becomes a MeshNode holding every mesh that reads
// successfully; otherwise it is a plain SceneNode. Its tag comes from the parent. Its first matrix
// becomes both its transform and its local transform.
SceneNode::HardPtr XmlModelReader::ReadNode(const Element* e, SceneNode* parent) const {
    if (!HasAttributes(e, {"name"})) {
        return SceneNode::HardPtr();
    }
    const std::string name = Xml::GetStringAttribute(e, "name");
    SceneNode::HardPtr node;
    if (e->first_node("mesh") != nullptr) {
        // parent is never null here, because Read passes the model and the recursion passes the
        // node just built.
        const MeshNode::HardPtr meshNode(new MeshNode(name, parent, parent->GetTag()));
        for (const Element* meshElement : XmlModelChildren(e, "mesh")) {
            if (const Mesh::HardPtr mesh = ReadMesh(meshElement)) {
                meshNode->AddMesh(mesh);
            }
        }
        node = meshNode;
    } else {
        node.reset(new SceneNode(name, parent, parent->GetTag()));
    }
    const math::Matrix4 transform = FirstMatrix(e);
    node->SetTransform(transform);
    node->SetLocalTransform(transform);
    // Children are read recursively; a child that fails to read is dropped without a further
    // report.
    for (const Element* childElement : XmlModelChildren(e, "node")) {
        const SceneNode::HardPtr child = ReadNode(childElement, node.get());
        if (child && !node->AddChild(child)) {
            Report("a second node named '" + child->GetName() + "' under '" + name +
                   "' is left out");
        }
    }
    return node;
}

const Element* XmlModelReader::FindById(const char* section, const char* element,
                                        const std::string& id) const {
    // A model without the section simply finds nothing.
    const Element* sectionElement = _modelElement->first_node(section);
    if (sectionElement == nullptr) {
        return nullptr;
    }
    for (const Element* e : XmlModelChildren(sectionElement, element)) {
        // The first match in document order wins. An entry without "id" is reported again on every
        // lookup that passes it.
        if (HasAttributes(e, {"id"}) && Xml::GetStringAttribute(e, "id") == id) {
            return e;
        }
    }
    return nullptr;
}

Mesh::HardPtr XmlModelReader::ReadMesh(const Element* e) const {
    std::string ref;
    // With "ref", every later read (vertices, faces, bones and material) comes from the referenced
    // definition, and other content of the referencing element is ignored. Each reference still
    // builds a separate Mesh with its own data.
    if (Xml::TryGetAttribute(e, "ref", ref)) {
        e = FindById("meshes", "mesh", ref);
        if (e == nullptr) {
            Report("no mesh of id '" + ref + "' for a 'ref'; the mesh is left out");
            return Mesh::HardPtr();
        }
    }
    const Element* verticesElement = RequiredChild(e, "vertices");
    const Element* facesElement = RequiredChild(e, "faces");
    // Both "count" attributes are required, although the amounts read are decided by the children
    // that are present.
    if (verticesElement == nullptr || facesElement == nullptr ||
        !HasAttributes(verticesElement, {"count"}) || !HasAttributes(facesElement, {"count"})) {
        return Mesh::HardPtr();
    }
    // MakeMesh decides between a plain and a skinned mesh before any data is attached.
    const Mesh::HardPtr mesh = MakeMesh(e);
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    ReadVertices(verticesElement, vertices);
    ReadFaces(facesElement, indices);
    mesh->SetData(MeshData::HardPtr(new MeshData(vertices, indices)));

    std::string materialId;
    if (Xml::TryGetAttribute(e, "material", materialId)) {
        // The material is read anew for each mesh that names it, so meshes sharing an id get
        // separate Material objects.
        const Element* materialElement = FindById("materials", "material", materialId);
        if (materialElement == nullptr) {
            Report("no material of id '" + materialId + "'; the mesh has no material");
        } else {
            mesh->SetMaterial(ReadMaterial(materialElement));
        }
    }
    return mesh;
}

Mesh::HardPtr XmlModelReader::MakeMesh(const Element* e) const {
    const Element* bonesElement = e->first_node("bones");
    // A missing "bones" element, or one without "count", gives a plain mesh; so does count="0" or
    // a negative count.
    if (bonesElement == nullptr || !HasAttributes(bonesElement, {"count"})) {
        return Mesh::HardPtr(new Mesh());
    }
    const int boneCount = Xml::GetIntAttribute(bonesElement, "count");
    if (boneCount <= 0) {
        return Mesh::HardPtr(new Mesh());
    }
    // The number of "bone" children read below may differ from "count".
    const SkinnedMesh::HardPtr mesh = MakeSkinnedMesh(boneCount);
    mesh->SetBones(ReadBones(bonesElement));
    return mesh;
}

SkinnedMesh::Bones XmlModelReader::ReadBones(const Element* bonesElement) const {
    SkinnedMesh::Bones bones;
    for (const Element* e : XmlModelChildren(bonesElement, "bone")) {
        // A bone without a node name is skipped after a report.
        if (!HasAttributes(e, {"node"})) {
            continue;
        }
        const CBone::HardPtr bone(new CBone(Xml::GetStringAttribute(e, "node"), FirstMatrix(e)));
        // A vertex beyond the mesh is refused by the mesh when it builds its tables.
        for (const Element* weight : XmlModelChildren(e, "weight")) {
            if (HasAttributes(weight, {"vertex", "weight"})) {
                // A negative vertex index wraps in the cast, for example -1 becomes 4294967295,
                // and is then refused by the mesh.
                bone->AddWeight(static_cast<uint32_t>(Xml::GetIntAttribute(weight, "vertex")),
                                Float(weight, "weight"));
            }
        }
        bones.push_back(bone);
    }
    return bones;
}

// "count" only reserved room in the format: the room is what the file holds.
void XmlModelReader::ReadVertices(const Element* verticesElement,
                                  std::vector<MeshVertex>& out) const {
    // A skipped vertex is not counted, so each later vertex's index is one lower than its position
    // in the file.
    const std::vector<const Element*> elements = XmlModelChildren(verticesElement, "vertex");
    out.reserve(elements.size());
    for (const Element* e : elements) {
        if (!HasAttributes(e, {"x", "y", "z", "nx", "ny", "nz", "tu", "tv"})) {
            continue;
        }
        MeshVertex v;
        v.x = Float(e, "x");
        v.y = Float(e, "y");
        v.z = Float(e, "z");
        v.nx = Float(e, "nx");
        v.ny = Float(e, "ny");
        v.nz = Float(e, "nz");
        v.tu = Float(e, "tu");
        v.tv = Float(e, "tv");
        out.push_back(v);
    }
}

void XmlModelReader::ReadFaces(const Element* facesElement, std::vector<uint16_t>& out) const {
    const std::vector<const Element*> elements = XmlModelChildren(facesElement, "face");
    // Room is reserved for three indices per face.
    out.reserve(elements.size() * 3);
    for (const Element* e : elements) {
        if (!HasAttributes(e, {"a", "b", "c"})) {
            continue;
        }
        // Indices are 16-bit: the low bits are kept; the mesh data refuses an index
        // beyond its vertices.
        for (const char* corner : {"a", "b", "c"}) {
            // For example, 70000 & 0xffff keeps 4464.
            out.push_back(static_cast<uint16_t>(Xml::GetIntAttribute(e, corner) & 0xffff));
        }
    }
}

// Each colour block applies only when all of its attributes are present; otherwise the record
// keeps its default for that colour. The texture name is optional.
Material::HardPtr XmlModelReader::ReadMaterial(const Element* e) const {
    MaterialRecord record;
    if (const Element* diffuse = e->first_node("diffuse")) {
        if (HasAttributes(diffuse, {"r", "g", "b", "a"})) {
            record.diffuse = MaterialColor(Float(diffuse, "r"), Float(diffuse, "g"),
                                           Float(diffuse, "b"), Float(diffuse, "a"));
        }
    }
    if (const Element* specular = e->first_node("specular")) {
        if (HasAttributes(specular, {"r", "g", "b", "power"})) {
            record.specular = MaterialRecord::Specular{
                {Float(specular, "r"), Float(specular, "g"), Float(specular, "b")},
                Float(specular, "power")};
        }
    }
    if (const Element* emissive = e->first_node("emissive")) {
        if (HasAttributes(emissive, {"r", "g", "b"})) {
            record.emissive = MaterialRecord::Rgb{Float(emissive, "r"), Float(emissive, "g"),
                                                  Float(emissive, "b")};
        }
    }
    if (const Element* texture = e->first_node("texture")) {
        Xml::TryGetAttribute(texture, "name", record.textureName);
    }
    return MakeMaterial(record);
}

Animation::HardPtr XmlModelReader::ReadAnimation(const Element* e, const ModelNode& model) const {
    // All three attributes are required; "duration" and "ticksPerSec" are passed on as read.
    if (!HasAttributes(e, {"name", "duration", "ticksPerSec"})) {
        return Animation::HardPtr();
    }
    const KeyFramedAnimation::HardPtr animation(new KeyFramedAnimation(
        Xml::GetStringAttribute(e, "name"), Float(e, "duration"), Float(e, "ticksPerSec")));
    for (const Element* channelElement : XmlModelChildren(e, "channel")) {
        if (!HasAttributes(channelElement, {"node"})) {
            continue;
        }
        const std::string nodeName = Xml::GetStringAttribute(channelElement, "node");
        const SceneNode::HardPtr node = model.FindNode(nodeName);
        // A channel naming a node that is not in the model is dropped without a report.
        if (!node) {
            continue;
        }
        const KeyFramedAnimationChannel::HardPtr channel(
            new KeyFramedAnimationChannel(nodeName, animation.get()));
        ReadKeys(channelElement, *channel);
        // Keys are sorted once every list has been read, so file order need not follow time order.
        channel->SortKeys();
        animation->AddChannel(node.get(), channel);
    }
    return animation;
}

void XmlModelReader::ReadVectorKeys(const Element* channelElement, const char* listName,
                                    const char* keyName, KeyFramedAnimationChannel& channel,
                                    AddVectorKey add) const {
    // Only the first list with that name is read; a missing list adds no keys.
    const Element* list = channelElement->first_node(listName);
    if (list == nullptr) {
        return;
    }
    // The member pointer lets position and scaling keys share this loop.
    for (const Element* key : XmlModelChildren(list, keyName)) {
        if (HasAttributes(key, {"time", "x", "y", "z"})) {
            (channel.*add)(Float(key, "time"),
                           math::Vector3(Float(key, "x"), Float(key, "y"), Float(key, "z")));
        }
    }
}

void XmlModelReader::ReadKeys(const Element* channelElement,
                              KeyFramedAnimationChannel& channel) const {
    ReadVectorKeys(channelElement, "positions", "position", channel,
                   &KeyFramedAnimationChannel::AddPositionKey);
    if (const Element* list = channelElement->first_node("rotations")) {
        for (const Element* key : XmlModelChildren(list, "rotation")) {
            // Quaternion components are read in x, y, z, w order.
            if (HasAttributes(key, {"time", "x", "y", "z", "w"})) {
                channel.AddRotationKey(Float(key, "time"),
                                       math::Quaternion(Float(key, "x"), Float(key, "y"),
                                                        Float(key, "z"), Float(key, "w")));
            }
        }
    }
    ReadVectorKeys(channelElement, "scalings", "scaling", channel,
                   &KeyFramedAnimationChannel::AddScalingKey);
    if (const Element* list = channelElement->first_node("transforms")) {
        for (const Element* key : XmlModelChildren(list, "transform")) {
            math::Matrix4 transform;
            // A transform key needs "time" and all sixteen matrix entries; otherwise it is skipped
            // after a report.
            if (HasAttributes(key, {"time"}) && ReadMatrix(key, transform)) {
                channel.AddTransformKey(Float(key, "time"), transform);
            }
        }
    }
}

}  // namespace

ModelNode* XmlContentProvider::Load(const std::string& path) {
    Xml::Document document;
    try {
        // Malformed XML is rethrown here so that the catch blocks below can turn it into a report.
        File::ReadXml(path, document, Xml::OnMalformed::Rethrow(), true, true);
    } catch (const rapidxml::parse_error&) {
        // A parse error gets a generic message naming the file; other exceptions pass their own
        // message on. Either way no model is returned.
        Halt("Failed to parse document: " + path);
        return nullptr;
    } catch (const std::exception& e) {
        Halt(e.what());
        return nullptr;
    }
    const Element* modelElement = document.Root("model");
    // A document without a root "model" returns null without a report.
    if (modelElement == nullptr) {
        return nullptr;
    }
    return XmlModelReader(path, modelElement).Read();
}

}  // namespace SceneGraph

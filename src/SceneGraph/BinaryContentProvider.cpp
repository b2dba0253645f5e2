/*
 * Builds a model tree from a binary model file, reading it in a fixed order. Materials come first,
 * then named shared meshes (which look up their material by name), then the node tree (whose nodes
 * refer to those meshes), and then the animations, which are read only after the tree is indexed.
 * Vertex and face data and animation channels are not decoded during the load. Only their file
 * offsets are kept, and ReadMeshData and ReadAnimationChannels read them later; the constructor
 * installs these two as the readers of MeshData and LazyKeyFramedAnimation. Load turns any
 * exception into a report and returns the model as far as it was read.
 */
#include "SceneGraph/BinaryContentProvider.h"

#include <exception>
#include <map>
#include <memory>

#include "BinaryModelInput.h"
#include "Core/Log.h"
#include "SceneGraph/LazyKeyFramedAnimation.h"
#include "SceneGraph/MaterialRecord.h"
#include "SceneGraph/Mesh.h"
#include "SceneGraph/MeshNode.h"
#include "SceneGraph/SkinnedMesh.h"
#include "Utils/Checks.h"

namespace SceneGraph {

namespace {

namespace Size = BinaryModelSize;

// Reads one channel's four key lists into the channel, or through them without one.
void ReadBinaryChannelKeys(BinaryModelInput& in, KeyFramedAnimationChannel* channel) {
    // The position count is read before the branch because both paths need it. The four lists must
    // be consumed in this order, position, rotation, scaling, transform, or every later read is
    // misaligned.
    const uint32_t positions = in.Count("position keys", Size::kVectorKey);
    if (channel == nullptr) {
        in.Skip(positions, Size::kVectorKey);
        in.Skip(in.Count("rotation keys", Size::kQuaternionKey), Size::kQuaternionKey);
        in.Skip(in.Count("scaling keys", Size::kVectorKey), Size::kVectorKey);
        in.Skip(in.Count("transform keys", Size::kTransformKey), Size::kTransformKey);
        return;
    }
    // Each position key is a time and x, y, z: four floats, 16 bytes, the kVectorKey size that
    // Count checked.
    for (uint32_t n = positions; n > 0; --n) {
        const float time = in.F32();
        const float x = in.F32(), y = in.F32(), z = in.F32();
        channel->AddPositionKey(time, math::Vector3(x, y, z));
    }
    // Each rotation key is a time and x, y, z, w: 20 bytes.
    for (uint32_t n = in.Count("rotation keys", Size::kQuaternionKey); n > 0; --n) {
        const float time = in.F32();
        const float x = in.F32(), y = in.F32(), z = in.F32(), w = in.F32();
        channel->AddRotationKey(time, math::Quaternion(x, y, z, w));
    }
    for (uint32_t n = in.Count("scaling keys", Size::kVectorKey); n > 0; --n) {
        const float time = in.F32();
        const float x = in.F32(), y = in.F32(), z = in.F32();
        channel->AddScalingKey(time, math::Vector3(x, y, z));
    }
    // Each transform key is a time followed by a 4x4 matrix read row by row.
    for (uint32_t n = in.Count("transform keys", Size::kTransformKey); n > 0; --n) {
        const float time = in.F32();
        channel->AddTransformKey(time, in.Matrix());
    }
}

// One Load: the file, the materials and shared meshes read so far, and the model
// as far as it is built.
class BinaryModelReader {
public:
    // Only a reference to the path is kept, so the reader must not outlive the string it was
    // given; Load's local reader meets this.
    explicit BinaryModelReader(const std::string& path) : _path(path) {}

    // Reads the whole file into a new model; throws on an error, with the model
    // as far as it was read left in Model().
    void Read();
    // Stays null when opening the file or the version check throws before the root node is made.
    ModelNode* Model() const { return _model; }
    // Indexes the tree read so far and binds its skinned meshes, once.
    void CompleteTree();

private:
    void ReadMaterial();
    Mesh::HardPtr ReadMesh();
    // A plain mesh, or a skinned one of the kind the device allows with its bones.
    Mesh::HardPtr MakeMesh(int32_t boneCount);
    SkinnedMesh::Bones ReadBones(uint32_t count);
    SceneNode::HardPtr ReadNode(SceneNode* parent, int depth);
    void ReadAnimation();

    const std::string& _path;
    std::unique_ptr<BinaryModelInput> _in;
    // Keyed by name; a later material or mesh with a repeated name replaces the earlier one.
    std::map<std::string, Material::HardPtr> _materials;
    std::map<std::string, Mesh::HardPtr> _meshes;
    ModelNode* _model = nullptr;
    // Guards CompleteTree, which Load may call again after Read has already called it.
    bool _treeComplete = false;
};

void BinaryModelReader::Read() {
    _in.reset(new BinaryModelInput(_path));
    // The first u32 of the file must equal kVersion.
    if (_in->U32() != BinaryContentProvider::kVersion) {
        throw BinaryModelError("Invalid binary model version");
    }
    // The root node takes the model name from the file, has no parent and has tag 0.
    _model = new ModelNode(_in->String(), nullptr, 0);

    for (uint32_t n = _in->Count("materials", Size::kMaterial); n > 0; --n) {
        ReadMaterial();
    }
    for (uint32_t n = _in->Count("meshes", Size::kNamedMesh); n > 0; --n) {
        const std::string name = _in->String();
        _meshes[name] = ReadMesh();
    }
    for (uint32_t n = _in->Count("top-level nodes", Size::kNode); n > 0; --n) {
        const SceneNode::HardPtr node = ReadNode(_model, 1);
        // AddChild refusing a node means the name is taken. The node's whole subtree has already
        // been read, so the file position is past it and reading goes on with the next node.
        if (!_model->AddChild(node)) {
            WriteWarning("Binary model '" + _path + "': a second top-level node named '" +
                         node->GetName() + "' is left out");
            continue;
        }
        // Only accepted top-level nodes have their mesh nodes appended to the model.
        _model->AppendMeshNodes(node);
    }
    // Channels find their nodes, and skinned meshes their bones' nodes, in the index.
    CompleteTree();
    for (uint32_t n = _in->Count("animations", Size::kAnimation); n > 0; --n) {
        ReadAnimation();
    }
}

void BinaryModelReader::CompleteTree() {
    // IndexNodes runs at most once per reader, whether Read or Load reaches this first.
    if (_model != nullptr && !_treeComplete) {
        _treeComplete = true;
        _model->IndexNodes();
    }
}

// A material record is two strings, then diffuse RGBA, specular RGB plus a power, and emissive
// RGB, which is the 52 bytes of kMaterial.
void BinaryModelReader::ReadMaterial() {
    const std::string name = _in->String();
    MaterialRecord record;
    record.textureName = _in->String();
    MaterialColor diffuse;
    diffuse.r = _in->F32();
    diffuse.g = _in->F32();
    diffuse.b = _in->F32();
    diffuse.a = _in->F32();
    record.diffuse = diffuse;
    MaterialRecord::Specular specular;
    specular.color.r = _in->F32();
    specular.color.g = _in->F32();
    specular.color.b = _in->F32();
    specular.power = _in->F32();
    record.specular = specular;
    MaterialRecord::Rgb emissive;
    emissive.r = _in->F32();
    emissive.g = _in->F32();
    emissive.b = _in->F32();
    record.emissive = emissive;
    _materials[name] = MakeMaterial(record);
}

Mesh::HardPtr BinaryModelReader::ReadMesh() {
    const std::string materialName = _in->String();
    // The vertices and faces stay in the file; the block is read through here.
    const uint32_t dataOffset = _in->Position();
    // The counts are taken as signed: a stored value with its top bit set becomes negative and
    // Fits turns it into 0.
    const int32_t vertexCount = static_cast<int32_t>(_in->U32());
    const int32_t faceCount = static_cast<int32_t>(_in->U32());
    const int32_t boneCount = static_cast<int32_t>(_in->U32());
    // Fits compares count times record size with the bytes left before skipping: for example, 1000
    // vertices need 32000 bytes.
    _in->Skip(_in->Fits(vertexCount, "vertices", Size::kVertex), Size::kVertex);
    _in->Skip(_in->Fits(faceCount, "faces", Size::kFace), Size::kFace);

    const Mesh::HardPtr mesh = MakeMesh(boneCount);
    mesh->SetData(MeshData::HardPtr(new MeshData(_path, dataOffset)));
    const auto material = _materials.find(materialName);
    // An unknown material name leaves the mesh with an empty material pointer.
    mesh->SetMaterial(material != _materials.end() ? material->second : Material::HardPtr());
    return mesh;
}

Mesh::HardPtr BinaryModelReader::MakeMesh(int32_t boneCount) {
    // A bone count of 0 or below, including one with its top bit set, gives a plain mesh and reads
    // no bone records.
    if (boneCount < 1) {
        return Mesh::HardPtr(new Mesh());
    }
    // The count is checked before the skinned mesh is made, so an impossible count throws before
    // anything is built.
    const uint32_t checkedBoneCount = _in->Fits(boneCount, "bones", Size::kBone);
    const SkinnedMesh::HardPtr mesh = MakeSkinnedMesh(boneCount);
    mesh->SetBones(ReadBones(checkedBoneCount));
    return mesh;
}

// Each bone is a name, a matrix and a weight count, followed by that many pairs of a u32 vertex
// index and an f32 weight, 8 bytes per pair.
SkinnedMesh::Bones BinaryModelReader::ReadBones(uint32_t count) {
    SkinnedMesh::Bones bones;
    // The count is already bounded by Fits at 72 bytes per bone, so this reservation cannot exceed
    // what the bytes left could hold.
    bones.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = _in->String();
        const CBone::HardPtr bone(new CBone(name, _in->Matrix()));
        for (uint32_t n = _in->Count("bone weights", Size::kWeight); n > 0; --n) {
            const uint32_t vertex = _in->U32();
            // A vertex beyond the mesh is refused by the mesh when it builds its tables.
            bone->AddWeight(vertex, _in->F32());
        }
        bones.push_back(bone);
    }
    return bones;
}

SceneNode::HardPtr BinaryModelReader::ReadNode(SceneNode* parent, int depth) {
    // Top-level nodes start at depth 1. Each level of nesting adds one, and going past
    // kMaxNodeDepth throws, which bounds the recursion.
    if (depth > BinaryContentProvider::kMaxNodeDepth) {
        _in->Fail("nodes nest deeper than " + std::to_string(BinaryContentProvider::kMaxNodeDepth) +
                  " levels");
    }
    const std::string name = _in->String();
    const math::Matrix4 transform = _in->Matrix();
    const uint32_t meshCount = _in->Count("meshes of a node", Size::kNodeMesh);
    SceneNode::HardPtr node;
    // A node with no mesh entries becomes a plain SceneNode; otherwise it becomes a MeshNode. Both
    // take their parent's tag.
    if (meshCount < 1) {
        node.reset(new SceneNode(name, parent, parent->GetTag()));
    } else {
        const MeshNode::HardPtr meshNode(new MeshNode(name, parent, parent->GetTag()));
        for (uint32_t n = meshCount; n > 0; --n) {
            const std::string meshName = _in->String();
            // An empty name means the mesh record follows inline and belongs to this node alone.
            if (meshName.empty()) {
                meshNode->AddMesh(ReadMesh());
                continue;
            }
            const auto mesh = _meshes.find(meshName);
            if (mesh == _meshes.end()) {
                // An unknown name adds no mesh. Its entry was only the name, so the next entry
                // follows directly in the file.
                Halt("Binary model '" + _path + "': node '" + name + "' names no mesh '" +
                     meshName + "'; the mesh is left out");
                continue;
            }
            meshNode->AddMesh(mesh->second);
        }
        node = meshNode;
    }
    // The same file matrix is set as both the node's transform and its local transform.
    node->SetTransform(transform);
    node->SetLocalTransform(transform);
    for (uint32_t n = _in->Count("child nodes", Size::kNode); n > 0; --n) {
        const SceneNode::HardPtr child = ReadNode(node.get(), depth + 1);
        // A child with a name already used under this node is dropped after its whole subtree has
        // been read.
        if (!node->AddChild(child)) {
            WriteWarning("Binary model '" + _path + "': a second node named '" + child->GetName() +
                         "' under '" + name + "' is left out");
        }
    }
    return node;
}

void BinaryModelReader::ReadAnimation() {
    const std::string name = _in->String();
    const float duration = _in->F32();
    const float ticksPerSecond = _in->F32();
    // The recorded offset is that of the channel count, where ReadAnimationChannels later starts
    // reading.
    const uint32_t channelOffset = _in->Position();
    _model->AddAnimation(Animation::HardPtr(
        new LazyKeyFramedAnimation(name, duration, ticksPerSecond, _path, channelOffset)));
    // The channels stay in the file; the block is read through here.
    for (uint32_t n = _in->Count("channels", Size::kChannel); n > 0; --n) {
        // The node name and the keys are read only to move past them, so the next animation starts
        // at the right byte.
        _in->String();
        ReadBinaryChannelKeys(*_in, nullptr);
    }
}

}  // namespace

BinaryContentProvider::BinaryContentProvider() {
    // Both readers are installed through static setters, so they apply to every MeshData and
    // LazyKeyFramedAnimation, not only to models loaded by this provider.
    MeshData::SetReader(&BinaryContentProvider::ReadMeshData);
    LazyKeyFramedAnimation::SetChannelReader([](LazyKeyFramedAnimation& animation) {
        return BinaryContentProvider::ReadAnimationChannels(animation.GetFilename(),
                                                            animation.GetOffset(), animation);
    });
}

ModelNode* BinaryContentProvider::Load(const std::string& path) {
    BinaryModelReader reader(path);
    try {
        reader.Read();
    } catch (const std::exception& e) {
        // After an exception, the model read so far is still indexed and returned. It is null if
        // the failure came before the root node was made.
        Halt(e.what());
        // The model as far as it was read, with the nodes read so far listed.
        reader.CompleteTree();
    }
    return reader.Model();
}

// Opens the file again on each call and reads one mesh's data block. A null vertices pointer skips
// the vertex records, a null indices pointer leaves the faces unread, and any exception yields
// false.
bool BinaryContentProvider::ReadMeshData(const std::string& file, uint32_t offset,
                                         std::vector<MeshVertex>* vertices,
                                         std::vector<uint16_t>* indices) {
    try {
        BinaryModelInput in(file);
        in.SeekTo(offset);
        const int32_t vertexCount = static_cast<int32_t>(in.U32());
        const int32_t faceCount = static_cast<int32_t>(in.U32());
        in.U32();  // the bone count: the bones are read with the mesh
        // The count is checked again, against the bytes left from this offset.
        const uint32_t vertexRecords = in.Fits(vertexCount, "vertices", Size::kVertex);
        if (vertices == nullptr) {
            in.Skip(vertexRecords, Size::kVertex);
        } else {
            vertices->reserve(vertexRecords);
            for (uint32_t n = vertexRecords; n > 0; --n) {
                MeshVertex v;
                v.x = in.F32();
                v.y = in.F32();
                v.z = in.F32();
                v.nx = in.F32();
                v.ny = in.F32();
                v.nz = in.F32();
                v.tu = in.F32();
                // Stored flipped.
                v.tv = 1.0f - in.F32();
                vertices->push_back(v);
            }
        }
        const uint32_t faceRecords = in.Fits(faceCount, "faces", Size::kFace);
        if (indices != nullptr) {
            // Each face is three u32 indices, each cut to its low 16 bits: 70000 becomes 4464.
            indices->reserve(static_cast<size_t>(faceRecords) * 3);
            for (uint32_t n = faceRecords * 3; n > 0; --n) {
                indices->push_back(static_cast<uint16_t>(in.U32() & 0xffffu));
            }
        }
        return true;
    } catch (const std::exception& e) {
        Halt(e.what());
        return false;
    }
}

bool BinaryContentProvider::ReadAnimationChannels(const std::string& file, uint32_t offset,
                                                  LazyKeyFramedAnimation& animation) {
    try {
        BinaryModelInput in(file);
        in.SeekTo(offset);
        // Existing channels are removed first, so reading again replaces the channels instead of
        // adding a second set.
        animation.RemoveChannels();
        const ModelNode* model = animation.GetModel();
        for (uint32_t n = in.Count("channels", Size::kChannel); n > 0; --n) {
            const std::string nodeName = in.String();
            const SceneNode::HardPtr node =
                model ? model->FindNode(nodeName) : SceneNode::HardPtr();
            // A channel whose node is not in the model, or any channel when there is no model, is
            // read through without being kept.
            if (!node) {
                ReadBinaryChannelKeys(in, nullptr);
                continue;
            }
            const KeyFramedAnimationChannel::HardPtr channel(
                new KeyFramedAnimationChannel(nodeName, &animation));
            ReadBinaryChannelKeys(in, channel.get());
            // Keys are sorted after reading because the file does not have to store them in time
            // order.
            channel->SortKeys();
            animation.AddChannel(node.get(), channel);
        }
        return true;
    } catch (const std::exception& e) {
        Halt(e.what());
        return false;
    }
}

}  // namespace SceneGraph

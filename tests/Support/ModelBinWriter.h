// Writes binary model files (".bin", version 1) for tests: a whole model from a
// plain description, or field by field for hand-made and malformed files. It
// records where each mesh data block and each channel block starts, in the order
// written, so that tests can check or change what the lazy readers read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Utils/Matrix4.h"

namespace testsupport {

struct BinMaterial {
    std::string name;
    std::string texture;
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float specular[3] = {0.0f, 0.0f, 0.0f};
    float power = 0.0f;
    float emissive[3] = {0.0f, 0.0f, 0.0f};
};

struct BinVertex {
    float x, y, z, nx, ny, nz, tu;
    // As the model uses it: the file stores 1 - tv.
    float tv;
};

struct BinBone {
    std::string node;
    math::Matrix4 offset;
    std::vector<std::pair<uint32_t, float>> weights;  // (vertex, weight)
};

struct BinMesh {
    std::string material;
    std::vector<BinVertex> vertices;
    std::vector<uint32_t> indices;  // three per face
    std::vector<BinBone> bones;
};

// A node's mesh: a name of the meshes part, or an empty name and the mesh inline.
struct BinNodeMesh {
    std::string name;
    BinMesh mesh;
};

struct BinNode {
    std::string name;
    math::Matrix4 transform;
    std::vector<BinNodeMesh> meshes;
    std::vector<BinNode> children;
};

struct BinVectorKey {
    float time, x, y, z;
};
struct BinQuaternionKey {
    float time, x, y, z, w;
};
struct BinTransformKey {
    float time;
    math::Matrix4 value;
};

struct BinChannel {
    std::string node;
    std::vector<BinVectorKey> positions;
    std::vector<BinQuaternionKey> rotations;
    std::vector<BinVectorKey> scalings;
    std::vector<BinTransformKey> transforms;
};

struct BinAnimation {
    std::string name;
    float duration = 0.0f;
    float ticksPerSecond = 0.0f;
    std::vector<BinChannel> channels;
};

struct BinModel {
    uint32_t version = 1;
    std::string name;
    std::vector<BinMaterial> materials;
    std::vector<std::pair<std::string, BinMesh>> meshes;
    std::vector<BinNode> nodes;
    std::vector<BinAnimation> animations;
};

class ModelBinWriter {
public:
    ModelBinWriter& U32(uint32_t value);
    ModelBinWriter& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
    ModelBinWriter& F32(float value);
    ModelBinWriter& Bytes(const std::string& bytes);
    // An i32 length, then the bytes.
    ModelBinWriter& String(const std::string& text);
    ModelBinWriter& Matrix(const math::Matrix4& matrix);

    ModelBinWriter& Model(const BinModel& model);
    ModelBinWriter& Material(const BinMaterial& material);
    // A mesh record: material name, data block, bones.
    ModelBinWriter& Mesh(const BinMesh& mesh);
    ModelBinWriter& Node(const BinNode& node);
    ModelBinWriter& Animation(const BinAnimation& animation);

    const std::string& Data() const { return data_; }
    const std::vector<uint32_t>& MeshDataOffsets() const { return meshDataOffsets_; }
    const std::vector<uint32_t>& ChannelBlockOffsets() const { return channelBlockOffsets_; }

private:
    std::string data_;
    std::vector<uint32_t> meshDataOffsets_;
    std::vector<uint32_t> channelBlockOffsets_;
};

}  // namespace testsupport

/*
 * Builds a binary model file in one growing string, little-endian throughout: Model writes counts
 * and records for materials, meshes, nodes and animations in that order, all built from U32, F32
 * and String. Every method returns the writer so calls chain, and the field writers can be used
 * alone for hand-made files. Mesh and Animation append the byte offset where their block starts,
 * which tests read back afterwards.
 */
#include "Support/ModelBinWriter.h"

#include <cstring>

namespace testsupport {

// Least significant byte first whatever the host order: 0x01020304 appends 04 03 02 01.
ModelBinWriter& ModelBinWriter::U32(uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        data_.push_back(static_cast<char>((value >> (8 * i)) & 0xffu));
    }
    return *this;
}

ModelBinWriter& ModelBinWriter::F32(float value) {
    uint32_t bits;
    // The float's bit pattern goes out unchanged, so 1.0f is written as 0x3f800000.
    std::memcpy(&bits, &value, sizeof bits);
    return U32(bits);
}

ModelBinWriter& ModelBinWriter::Bytes(const std::string& bytes) {
    data_ += bytes;
    return *this;
}

ModelBinWriter& ModelBinWriter::String(const std::string& text) {
    // The length is a signed 32-bit byte count, so "abc" becomes 03 00 00 00 then a, b, c.
    I32(static_cast<int32_t>(text.size()));
    return Bytes(text);
}

ModelBinWriter& ModelBinWriter::Matrix(const math::Matrix4& matrix) {
    // Row by row, m[0][0] to m[0][3] first, sixteen floats in all.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            F32(matrix.m[row][column]);
        }
    }
    return *this;
}

ModelBinWriter& ModelBinWriter::Model(const BinModel& model) {
    U32(model.version).String(model.name);
    U32(static_cast<uint32_t>(model.materials.size()));
    for (const BinMaterial& material : model.materials) {
        Material(material);
    }
    U32(static_cast<uint32_t>(model.meshes.size()));
    for (const auto& mesh : model.meshes) {
        String(mesh.first).Mesh(mesh.second);
    }
    U32(static_cast<uint32_t>(model.nodes.size()));
    for (const BinNode& node : model.nodes) {
        Node(node);
    }
    U32(static_cast<uint32_t>(model.animations.size()));
    for (const BinAnimation& animation : model.animations) {
        Animation(animation);
    }
    return *this;
}

ModelBinWriter& ModelBinWriter::Material(const BinMaterial& material) {
    String(material.name).String(material.texture);
    for (float f : material.diffuse) {
        F32(f);
    }
    for (float f : material.specular) {
        F32(f);
    }
    F32(material.power);
    for (float f : material.emissive) {
        F32(f);
    }
    return *this;
}

ModelBinWriter& ModelBinWriter::Mesh(const BinMesh& mesh) {
    String(mesh.material);
    // The offset is taken after the material name, so it points at the vertex count that opens the
    // data block.
    meshDataOffsets_.push_back(static_cast<uint32_t>(data_.size()));
    U32(static_cast<uint32_t>(mesh.vertices.size()));
    // The face count is indices divided by three, rounded down, and the loop below writes only
    // whole triples: 7 indices give 2 faces.
    U32(static_cast<uint32_t>(mesh.indices.size() / 3));
    U32(static_cast<uint32_t>(mesh.bones.size()));
    for (const BinVertex& v : mesh.vertices) {
        // Texture v is flipped on the way out: tv 0.25 is stored as 0.75.
        F32(v.x).F32(v.y).F32(v.z).F32(v.nx).F32(v.ny).F32(v.nz).F32(v.tu).F32(1.0f - v.tv);
    }
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        U32(mesh.indices[i]).U32(mesh.indices[i + 1]).U32(mesh.indices[i + 2]);
    }
    for (const BinBone& bone : mesh.bones) {
        String(bone.node).Matrix(bone.offset).U32(static_cast<uint32_t>(bone.weights.size()));
        for (const auto& weight : bone.weights) {
            U32(weight.first).F32(weight.second);
        }
    }
    return *this;
}

ModelBinWriter& ModelBinWriter::Node(const BinNode& node) {
    String(node.name).Matrix(node.transform).U32(static_cast<uint32_t>(node.meshes.size()));
    for (const BinNodeMesh& mesh : node.meshes) {
        String(mesh.name);
        // A named reference carries only its name; an empty name is followed by the whole mesh
        // inline, which also adds an entry to the mesh data offsets.
        if (mesh.name.empty()) {
            Mesh(mesh.mesh);
        }
    }
    U32(static_cast<uint32_t>(node.children.size()));
    for (const BinNode& child : node.children) {
        Node(child);
    }
    return *this;
}

ModelBinWriter& ModelBinWriter::Animation(const BinAnimation& animation) {
    String(animation.name).F32(animation.duration).F32(animation.ticksPerSecond);
    // Taken after name, duration and ticks, so the offset points at the channel count.
    channelBlockOffsets_.push_back(static_cast<uint32_t>(data_.size()));
    U32(static_cast<uint32_t>(animation.channels.size()));
    for (const BinChannel& channel : animation.channels) {
        String(channel.node);
        U32(static_cast<uint32_t>(channel.positions.size()));
        for (const BinVectorKey& key : channel.positions) {
            F32(key.time).F32(key.x).F32(key.y).F32(key.z);
        }
        U32(static_cast<uint32_t>(channel.rotations.size()));
        for (const BinQuaternionKey& key : channel.rotations) {
            F32(key.time).F32(key.x).F32(key.y).F32(key.z).F32(key.w);
        }
        U32(static_cast<uint32_t>(channel.scalings.size()));
        for (const BinVectorKey& key : channel.scalings) {
            F32(key.time).F32(key.x).F32(key.y).F32(key.z);
        }
        U32(static_cast<uint32_t>(channel.transforms.size()));
        for (const BinTransformKey& key : channel.transforms) {
            F32(key.time).Matrix(key.value);
        }
    }
    return *this;
}

}  // namespace testsupport

// SceneGraph::BinaryContentProvider: reads a model from a binary ".bin" model file
// (little-endian, version 1): the model's name, its materials and shared meshes by
// name, the node tree with inline or shared meshes, and the animations.
//
// The bulky parts stay in the file: a mesh keeps the file name and the offset of its
// vertex and face block (lazy SceneGraph::MeshData), an animation those of its
// channel block (SceneGraph::LazyKeyFramedAnimation); ReadMeshData and
// ReadAnimationChannels read them when the mesh is prepared or the animation first
// played, and a provider plugs them into those hooks when it is made.
//
// Every size in the file is checked against the bytes the file has left before it
// is trusted, and node records nest at most kMaxNodeDepth deep. An error while
// loading (a missing file, a wrong version, a count that cannot fit, a string cut
// short by the end of the file) is reported and gives the model as far as it was
// read, or none when it came before the model was made. Reads of fixed fields past
// the end of the file give 0, so a file that simply ends reads as empty lists.
// Main thread only (it makes textures and asks the device about skinning).
// Depends on the scene nodes, meshes, material records, lazy animations, the file
// layer and the checks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SceneGraph/ContentProvider.h"
#include "SceneGraph/MeshData.h"

namespace SceneGraph {

class LazyKeyFramedAnimation;

class BinaryContentProvider : public ContentProvider {
public:
    typedef boost::intrusive_ptr<BinaryContentProvider> HardPtr;

    static constexpr uint32_t kVersion = 1;
    static constexpr int kMaxNodeDepth = 256;

    // Installs the two deferred readers in the mesh data's and the lazy
    // animation's hooks.
    BinaryContentProvider();

    ModelNode* Load(const std::string& path) override;

    // Reads the mesh data block at offset of the file into the arrays given (an
    // array not given is read through); false after reporting a failure.
    static bool ReadMeshData(const std::string& file, uint32_t offset,
                             std::vector<MeshVertex>* vertices, std::vector<uint16_t>* indices);
    // Replaces the animation's channels by those of the channel block at offset of
    // the file, for the nodes its model has (channels of other nodes are read
    // through); false after reporting a failure, with the channels read so far kept.
    static bool ReadAnimationChannels(const std::string& file, uint32_t offset,
                                      LazyKeyFramedAnimation& animation);
};

}  // namespace SceneGraph

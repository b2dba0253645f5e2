// SceneGraph::CBone: one bone of a skinned mesh. It names the model node it
// follows, carries the offset matrix that takes a vertex from mesh space into the
// bone's space before the node's world transform, and lists the vertices it moves
// with a weight for each, in the order the model file gives them.
// Depends on RefCounter and the matrix value type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RefCounter.h"
#include "Utils/Matrix4.h"

namespace SceneGraph {

class CBone : public RefCounter {
public:
    typedef boost::intrusive_ptr<CBone> HardPtr;

    // In a bone's list the index is a vertex index; in a vertex's list (the
    // skinned mesh's weight table) it is a bone index.
    struct Weight {
        uint32_t index;
        float weight;
    };

    CBone(const std::string& name, const math::Matrix4& offset) : _name(name), _offset(offset) {}

    // The readers append the weights after making the bone.
    void AddWeight(uint32_t vertex, float weight) { _weights.push_back({vertex, weight}); }

    const std::string& GetName() const { return _name; }
    const math::Matrix4& GetOffset() const { return _offset; }
    const std::vector<Weight>& GetWeights() const { return _weights; }

    int GetMemoryInUse() const {
        return static_cast<int>(sizeof(CBone) + _name.capacity() +
                                _weights.capacity() * sizeof(Weight));
    }

private:
    std::string _name;
    std::vector<Weight> _weights;
    math::Matrix4 _offset;
};

}  // namespace SceneGraph

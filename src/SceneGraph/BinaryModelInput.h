// SceneGraph::BinaryModelInput: the typed reads of a binary model file, shared by
// the model reader and its two deferred readers.
//
// A fixed field read past the end of the file keeps 0 (the format's rule: a file
// that ends early reads as empty lists). Every size the file gives goes through
// Count before anything is reserved, skipped or looped over: a count that cannot fit
// in the bytes left, or a string cut short by the end of the file, throws a
// BinaryModelError naming the file and what was being read.
// Depends on the file layer, the maths types and the checks.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "IO/Stream.h"
#include "Utils/Matrix4.h"

namespace SceneGraph {

class BinaryModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The smallest size of each record, by which counts are checked.
namespace BinaryModelSize {
constexpr uint32_t kString = 4;
constexpr uint32_t kMatrix = 64;
constexpr uint32_t kMaterial = kString * 2 + 16 + 12 + 4 + 12;
constexpr uint32_t kMeshDataBlock = 12;
constexpr uint32_t kMeshRecord = kString + kMeshDataBlock;
constexpr uint32_t kNamedMesh = kString + kMeshRecord;
constexpr uint32_t kVertex = 32;
constexpr uint32_t kFace = 12;
constexpr uint32_t kBone = kString + kMatrix + 4;
constexpr uint32_t kWeight = 8;
// A node's mesh entry is a non-empty name or an empty one with an inline mesh.
constexpr uint32_t kNodeMesh = kString + 1;
constexpr uint32_t kNode = kString + kMatrix + 4 + 4;
constexpr uint32_t kAnimation = kString + 4 + 4 + 4;
constexpr uint32_t kChannel = kString + 4 * 4;
constexpr uint32_t kVectorKey = 16;
constexpr uint32_t kQuaternionKey = 20;
constexpr uint32_t kTransformKey = 4 + kMatrix;
}  // namespace BinaryModelSize

class BinaryModelInput {
public:
    // Opens the file as it is named; a missing file throws the file layer's error.
    explicit BinaryModelInput(const std::string& path);

    uint32_t U32();
    float F32();
    math::Matrix4 Matrix();
    // An i32 length, then that many bytes read in chunks of at most 254, each kept
    // up to its first zero byte; a length of 0 or less is the empty string.
    std::string String();

    // Reads a u32 count of records of at least recordSize bytes each. A count with
    // the top bit set means no records; one whose records cannot fit in the bytes
    // left throws, naming the count and what it counts.
    uint32_t Count(const char* what, uint32_t recordSize) {
        return Fits(static_cast<int32_t>(U32()), what, recordSize);
    }
    // The same check of a count read earlier, against the bytes left now.
    uint32_t Fits(int32_t count, const char* what, uint32_t recordSize) const;
    // Moves past count records of size bytes, already checked by Count.
    void Skip(uint32_t count, uint32_t size);

    void SeekTo(uint32_t position);
    uint32_t Position() const { return _position; }
    const std::string& Path() const { return _path; }
    [[noreturn]] void Fail(const std::string& what) const;

private:
    // Reads size bytes; those past the end of the file are left as they were.
    uint32_t Read(void* buffer, uint32_t size);
    uint64_t BytesLeft() const { return _size > _position ? _size - _position : 0; }

    std::string _path;
    IO::InputStreamPtr _stream;
    uint64_t _size = 0;
    uint64_t _position = 0;
};

}  // namespace SceneGraph

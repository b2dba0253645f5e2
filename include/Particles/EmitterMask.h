// Grey-level spawn map of a mask emitter, a resource: every pixel may be a spawn
// point, chosen with a probability proportional to its byte, and the point falls at
// a random place inside the chosen pixel, relative to the mask's middle and scaled.
//
// The bytes come either from a binary effect library (SetSource: the file and the
// offset of the width field), used as they are, or from the image named by the
// mask's name, converted to one byte a pixel and cut to the band alpha min to alpha
// max. Loading goes through the resource's use counting and its EmitterMaskLoader,
// whose decoding step may run on a worker thread and touches only this mask;
// RandomPoint runs on the main thread and steps one process-wide 32-bit generator
// shared by all masks, without a lock.
// Depends on the resource base, the image loader, the file helpers, the checks and
// the random generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Resource.h"
#include "Core/ResourceLoader.h"
#include "Utils/FPoint.h"
#include "Utils/IPoint.h"

class EmitterMask : public Resource {
public:
    // An unloaded mask with its loader: no source, no table.
    EmitterMask(const std::string& name, uint8_t alphaMin, uint8_t alphaMax, float scaleX,
                float scaleY);

    const std::string& GetName() const override { return name_; }
    // The object, the capacities of its strings, point list and table.
    int GetMemoryInUse() const override;

    // The mask's data lies in that file, its width field at that offset; the next load
    // reads it from there.
    void SetSource(const std::string& path, int offset);

    // One spawn point in emitter units relative to the mask's middle. A mask without
    // a lit pixel (or not loaded) gives the middle itself.
    FPoint RandomPoint(float scale);

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    uint64_t GetTotalWeight() const { return totalWeight_; }
    // The table covers only the lit pixels (a large mask with at most 100 of them).
    bool IsSparse() const { return sparse_; }
    size_t GetTableSize() const { return table_.size(); }

    // The shared generator: state = state * 19993 + 1 modulo 2^32. It is seeded from
    // the engine generator at start-up; Seed sets it anew.
    static void SeedRandom(uint32_t seed);
    static uint32_t NextRandom();

private:
    friend class EmitterMaskLoader;

    // Reads the data and builds the weight table. A missing source file throws the
    // file helpers' "File not found: " error.
    void LoadData();
    // Frees the table; width and height become 0.
    void UnloadData();

    // Fills bytes with width * height bytes from the source; false when there are none.
    bool ReadData(std::vector<uint8_t>& bytes);
    // The image named by the mask's name as one byte a pixel, cut to the band.
    bool ReadImage(std::vector<uint8_t>& bytes);
    void BuildTable(const std::vector<uint8_t>& bytes);

    std::string name_;
    std::string sourcePath_;
    int sourceOffset_ = 0;
    bool sparse_ = false;
    std::vector<IPoint> points_;
    uint8_t alphaMin_;
    uint8_t alphaMax_;
    float scaleX_;
    float scaleY_;
    int width_ = 0;
    int height_ = 0;
    // Cumulative weights in 64 bits: more than about 16.8 million fully weighted
    // pixels pass 2^32.
    std::vector<uint64_t> table_;
    uint64_t totalWeight_ = 0;
};

typedef boost::intrusive_ptr<EmitterMask> EmitterMaskPtr;

// Reads a mask's data and builds its table in the decoding step (which may run on a
// worker thread); finishing needs nothing on the main thread.
class EmitterMaskLoader : public ResourceLoader {
public:
    void LoadData(Resource* resource) override;
    void FinishLoad(Resource* resource) override;
    void UnloadData(Resource* resource) override;
};

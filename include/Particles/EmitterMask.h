// Grey-level spawn map of a mask emitter: every pixel may be a spawn point, chosen
// with a probability proportional to its byte, and the point falls at a random place
// inside the chosen pixel, relative to the mask's middle and scaled.
//
// The bytes come from a binary effect library (SetSource: the file and the offset of
// the width field), read as they are. Loading (LoadData) may run on a worker thread
// and touches only this mask; RandomPoint runs on the main thread and steps one
// process-wide 32-bit generator shared by all masks, without a lock.
// Depends on the file helpers, the checks and the random generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "RefCounter.h"
#include "Utils/FPoint.h"
#include "Utils/IPoint.h"

class EmitterMask : public RefCounter {
public:
    // An unloaded mask: no source, no table.
    EmitterMask(const std::string& name, uint8_t alphaMin, uint8_t alphaMax, float scaleX,
                float scaleY);

    const std::string& GetName() const { return name_; }
    // The object, the capacities of its strings, point list and table.
    size_t GetMemoryInUse() const;

    // The mask's data lies in that file, its width field at that offset; the next load
    // reads it from there.
    void SetSource(const std::string& path, int offset);

    // Reads the data and builds the weight table. A missing source file throws the
    // file helpers' "File not found: " error.
    void LoadData();
    // Frees the table; width and height become 0.
    void UnloadData();

    // One spawn point in emitter units relative to the mask's middle. A mask without
    // a lit pixel (or not loaded) gives the middle itself.
    FPoint RandomPoint(float scale);

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    uint32_t GetTotalWeight() const { return totalWeight_; }
    // The table covers only the lit pixels (a large mask with at most 100 of them).
    bool IsSparse() const { return sparse_; }
    size_t GetTableSize() const { return table_.size(); }

    // The shared generator: state = state * 19993 + 1 modulo 2^32. It is seeded from
    // the engine generator at start-up; Seed sets it anew.
    static void SeedRandom(uint32_t seed);
    static uint32_t NextRandom();

private:
    // Fills bytes with width * height bytes from the source; false when there are none.
    bool ReadData(std::vector<uint8_t>& bytes);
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
    std::vector<uint32_t> table_;
    uint32_t totalWeight_ = 0;
};

typedef boost::intrusive_ptr<EmitterMask> EmitterMaskPtr;

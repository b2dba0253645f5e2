// Regions of a block window: pixels grown from seeds into groups that are similar to
// their seed or continue a smooth run along a row or a column. A window of few
// regions is smooth, and its pixels can share modulation values region by region.
//
// Depends on: ColourMath.h.
#pragma once

#include <cstdint>
#include <vector>

#include "rivo/ColourMath.h"

struct RegionBuffers {
    std::vector<int> region;  // region number of each pixel (rows first)
    std::vector<int> order;   // pixels in the order they joined their regions
    std::vector<int> start;   // index into `order` where each region begins, plus the end
    std::vector<int> stack;
    std::vector<int> column;  // of each pixel
    std::vector<int> row;
    std::vector<uint8_t> rowSmooth;
    std::vector<uint8_t> columnSmooth;
    int count = 0;
};

// Counts the regions of a width x height window into `buffers` and returns their
// number. Two pixels are similar when their squared distance is below 17; a pixel
// is smooth along its row (column) when the squared second difference with its two
// neighbours there is below 17.
int CountRegions(const ByteColour* window, int width, int height, RegionBuffers& buffers);
